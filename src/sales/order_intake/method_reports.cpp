#include "sales/order_intake/method_reports.h"

#include <functional>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/order_intake/order_reports.h"
#include "util/byname.h"

namespace vab::sales::order_intake {

using rt::Args;
using rt::Value;
using util::callIfExists;

using namespace report_parts;

namespace {

std::string keyHelp() {
  return rt::callFunction("WMG", {Value("K")}).stringOr("") + "," + rt::callFunction("LMG", {Value(3)}).stringOr("");
}

Value paymentCheck() {
  return block([] {
    const Value fizmod = lookupTable("fizmod");
    if (fizmod.isNil()) return Value(true);
    const Value mezo = util::varValue("nFMMezo");
    const Value picker = block([fizmod, mezo] {
      return rt::callFunction("KODEDIT", {fizmod, Value(1), Value(false), Value(1), rt::callFunction("FIZMFLDSPEC"), Value(), mezo});
    }, "{||KodEdit(fizmod,1,.F. ,1,FizMFldSpec(),,nFMMezo)}");
    return Value(rt::callFunction("KODELL", {fizmod, picker, Value(true), Value(true), Value(), mezo, Value(true)}).logicalOr(true));
  }, "{||KODELL(fizmod,bPicker,.T.,.T.,,nFMMezo,.T.)}");
}

// Criteria values as GENLEV hands them back, or empty after Esc.
struct Asked {
  Value felt;
  std::string text;
};
Asked ask(const Value& table, const Value& window, const std::string& title, const Value& fields, const Value& options) {
  const Value r = askCriteria(table, window, title, fields, options);
  return {r.asArray()->at(1), r.asArray()->at(2).stringOr("")};
}

}  // namespace

std::string NOPAMEGRTIP() {
  const std::string ref = fieldOfCurrent(5).stringOr("");
  std::string r = " ";
  if (rt::isAlphaFirst(ref)) r = std::string(rt::left(ref, 1));
  else if (rt::isDigitFirst(ref)) r = "A";
  return rt::upper(r);
}

std::string NOPAMEGRTELEP(const Value& cText) {
  const std::string blank(25, ' ');
  // The header field is a number in some layouts: then it names no town.
  const Value source = cText.isNil() ? fieldOfCurrent(18) : cText;
  if (!source.isString()) return blank;
  std::string text = source.asString();
  const size_t colon = rt::at(":", text);
  if (colon == 0) return blank;
  text = std::string(rt::ltrim(rt::substr(text, static_cast<int64_t>(colon) + 1)));
  if (rt::val(text).value > 0) text = std::string(rt::substr(text, 6));
  const size_t comma = rt::at(",", text);
  if (comma == 0) return blank;
  return rt::padr(rt::left(text, static_cast<int64_t>(comma) - 1), 25);
}

void RENDFKIM() {
  const Value rendfej = desc("rendfej");
  if (rendfej.isNil() || !DBSELECT(rendfej, Value(false), Value(1))) return;
  const std::string title = reportTitle(false);
  const Value method = Value::array({Value("Megr.módja (AEFPD)"), block([] { return Value(NOPAMEGRTIP()); }, "{||NOPAMEGRTIP()}"), Value("C")});
  const Value town = Value::array({Value("Település"), block([] { return Value(NOPAMEGRTELEP()); }, "{||NOPAMEGRTELEP(FieldGet(18))}"), Value("C")});
  const Value fields = Value::array({Value(2), Value(6), Value(3), Value(8), method, town, Value(9), Value(14)});
  const Value methodValid = block([] { return Value(rt::callFunction("GLELL", {Value(" AEFPD")}).logicalOr(true)); }, "{||GlEll(' AEFPD')}");
  const Value options = Value::array({range(), checked(partnerCheck()), range(), range(), checked(methodValid, Value("!")), Value(),
                                      checked(paymentCheck(), Value("@!")), range()});
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt");
  const Asked a = ask(rendfej, criteriaWindow(62 + 5), title, fields, options);
  aFelt = a.felt;
  if (rt::isEmpty(aFelt)) {
    rt::callFunction("ABLAKZAR");
    return;
  }
  ReportPass p;
  p.table = rendfej;
  p.fields = fields;
  p.felt = aFelt;
  p.sort = scope.declare("aSor", Value::array());
  p.title = title + a.text;
  p.sortInTitle = true;
  std::vector<Value> cols{Value(2), lookupColumn("partner", 6, 3), Value(3), Value(8), Value(17), Value(9), Value(18), Value(14)};
  if (sales::variantOn("NOPANUZI"))
    cols.push_back(Value::array({Value("Megr.módja;(AEFPD)"), block([] { return Value(NOPAMEGRTIP()); }, "{||NOPAMEGRTIP()}"), Value("C")}));
  p.columns = Value::array(std::move(cols));
  p.totals = Value::array({Value(17)});
  p.help = keyHelp();
  p.open = openOrderAction(2, false);
  runReportPass(p);
}

void RENDMEGKELL() {
  const Value rendtet = desc("rendtet");
  const Value rendfej = desc("rendfej");
  if (rendtet.isNil() || rendfej.isNil() || !DBSELECT(rendtet, Value(false), Value(1))) return;
  const bool sutu = sales::variantOn("SUTU");
  const std::string title = sutu ? "Termelési program" : "Kimutatás a teljesítetlen megrendelésekről";
  const Value fields = Value::array({Value::array({rendfej, Value(1), Value(8)}), Value(1), Value::array({rendfej, Value(1), Value(6)}), Value(3)});
  const Value options = Value::array({range(), range(), checked(partnerCheck()), checked(articleCheck())});
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt");
  const Asked a = ask(rendtet, criteriaWindow(), title, fields, options);
  aFelt = a.felt;
  if (rt::isEmpty(aFelt)) {
    rt::callFunction("ABLAKZAR");
    return;
  }
  // Only what is still to deliver: ordered above delivered, told exactly on the decimals.
  auto open = [] { return rt::money::compare(fieldOfCurrent(4).numberOr(0), fieldOfCurrent(7).numberOr(0)) > 0; };
  fields.asArray()->items.push_back(Value::array({Value("Szállítandó"), block([open] { return Value(open() ? "1" : "2"); },
                                                                              "{||if(FieldGet(4)>FieldGet(7),'1','2')}"),
                                                  Value("C")}));
  aFelt.asArray()->items.push_back(Value::array({Value("1"), Value("1")}));
  const Value toDeliver = Value::array({Value("Szállítandó;mennyiség"), block([] {
                                          return Value::number(rt::money::sub(fieldOfCurrent(4).numberOr(0), fieldOfCurrent(7).numberOr(0)));
                                        }, "{||FieldGet(4)-FieldGet(7)}"),
                                        Value("N")});
  std::vector<Value> cols{Value::array({rendfej, Value(1), Value(8)}), Value::array({rendfej, Value(1), lookupColumn("partner", 6, 3)}),
                          Value(3), lookupColumn("agtor", 3, 2), Value(4), toDeliver, Value(1)};
  if (sutu) cols.push_back(lookupColumn("csommod", 8, 3));
  ReportPass p;
  p.table = rendtet;
  p.fields = fields;
  p.felt = aFelt;
  p.sort = Value::array({Value("1"), Value("2")});
  p.askSort = false;
  p.title = title + a.text;
  p.sortInTitle = true;
  p.columns = Value::array(std::move(cols));
  p.totals = Value::array({p.columns.asArray()->at(5), toDeliver});
  p.help = keyHelp();
  p.open = openOrderAction(1, false);
  runReportPass(p);
}

VAB_REGISTER(order_intake_method_reports) {
  rt::registerEntryPoint("RENDFKIM", [](Args) {
    RENDFKIM();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("RENDMEGKELL", [](Args) {
    RENDMEGKELL();
    return Value();
  }, 0, 0);
  rt::registerFunction("NOPAMEGRTIP", [](Args) { return Value(NOPAMEGRTIP()); }, 0, 0);
  rt::registerFunction("NOPAMEGRTELEP", [](Args a) { return Value(NOPAMEGRTELEP(a[1])); }, 0, 1);
}

}  // namespace vab::sales::order_intake
