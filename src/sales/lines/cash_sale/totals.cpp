#include "sales/lines/cash_sale/totals.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/customer_check.h"
#include "sales/invoices/due_date.h"
#include "sales/invoices/header_rules.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::sales::cash_sale {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;

namespace {

using lookup::common::block;
using lookup::common::check;

using util::arr;
Value window(int top, int left, int bottom, int right, int style) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(style), Value(1)});
}

Value aGetVar() { return util::varValue("aGet"); }
Value elem(int n) { return doc::get(aGetVar(), n); }

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}) {
  return arr({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def), Value()});
}
Value explain(const char* desc, const Value& field = Value(2), Value after = {}) {
  std::vector<Value> e{doc::descriptor(desc), field};
  if (!after.isNil()) e.push_back(std::move(after));
  return arr(std::move(e));
}

// The code-table check of a header field with its picker on the same table (order 1, in a
// window at the left).
bool codeCheck(const char* desc, Value pickerColumns = {}, Value textField = {}) {
  const Value d = doc::descriptor(desc);
  std::vector<Value> pickArgs{d, Value(1), Value(false), window(1, 1, 23, 45, 1)};
  if (!pickerColumns.isNil()) {
    pickArgs.push_back(pickerColumns);
    pickArgs.push_back(Value());
    pickArgs.push_back(textField);
  }
  const Value picker = block([pickArgs] { return callIfExists("KODEDIT", pickArgs); }, std::string("{||KODEDIT(") + desc + ",1,.F.,...)}");
  std::vector<Value> args{d, picker, Value(false), Value(true)};
  if (!textField.isNil()) args.push_back(textField);
  return logicalIfExists("KODELL", std::move(args), true);
}

std::vector<Value> headerFields() {
  const int nJel = 1;
  const Value site = rt::publics::get("nTphKod");
  return {
      spec(23, check([] { SZSZAMIR(aGetVar(), Value()); return logicalIfExists("CEGTPHELL", {}, true); }, "{||SZSZAMIR(aGet).AND.CEGTPHELL()}"),
           check([] { return codeCheck("tphely") && logicalIfExists("TELEPJO", {}, true); }, "{||KODELL(tphely,...).AND.TELEPJO()}"), {},
           explain("tphely", Value(2), block([] { return Value(SZSZAMIR(aGetVar(), Value(nJel))); }, "{||SZSZAMIR(aGet,nJel)}")),
           site.isNumeric() ? site : Value(0)),
      spec(5, {}, check([] {
             Value price;
             return VEVOELL(aGetVar(), price, true, false, Value()) && SZFIZGEN(aGetVar());
           }, "{||VEVOELL(@aGet,,.T.).AND.SZFIZGEN(aGet)}"),
           {}, explain("partner")),
      spec(22, {}, check([] { return RENDELL(aGetVar()); }, "{||RENDELL(aGet)}")),
      spec(7, check([] { return !util::varValue("lJovair").logicalOr(false); }, "{||!lJovair}"),
           check([] { return logicalIfExists("ELOLEGELL", {}, true); }, "{||ELOLEGELL()}"), Value("@!")),
      spec(6, {}, check([] {
             Value price;
             return VEVOELL(aGetVar(), price, false, true, Value());
           }, "{||VEVOELL(@aGet,,,.T.)}"),
           {}, explain("partner")),
      spec(10, {}, check([] {
             const Value nFMMezo = rt::publics::get("nFMMezo");
             return codeCheck("fizmod", callIfExists("FIZMFLDSPEC"), nFMMezo) && FIZHATGEN(aGetVar());
           }, "{||KODELL(fizmod,...).AND.FIZHATGEN(aGet)}"),
           Value("@!"), explain("fizmod", rt::publics::get("nFMMezo"))),
      spec(2, {}, check([] {
             const Value a = aGetVar();
             return logicalIfExists("DATELL1", {doc::get(a, 2)}, true) &&
                    lookup::SZLASZGEN(Value(nJel), a, Value(1), Value(1), doc::get(a, 2)) && SZSZAMIR(a, Value()) &&
                    FIZHATGEN(a, Value(1)) && logicalIfExists("NAPDELL", {doc::get(a, 2)}, true);
           }, "{||DATELL1(aGet[2]).AND.SZLASZGEN(nJel,aGet,1,1,aGet[2],2,1).AND.SZSZAMIR(aGet).AND.FIZHATGEN(aGet,1).AND.NAPDELL(aGet[2])}"),
           {}, {}, Value(rt::clock::today())),
      spec(3, {}, check([] { return logicalIfExists("DATELL1", {elem(3)}, true); }, "{||DATELL1(aGet[3])}"), {}, {},
           Value(rt::clock::today())),
      spec(4, {}, check([] {
             const Value d = elem(4);
             return d.isDate() && !d.asDate().empty() && d.asDate() >= rt::clock::today() - 30;
           }, "{||aGet[4]>=Date()-30}")),
      spec(9, {}, {}, Value("@!")),
      spec(17),
  };
}

}  // namespace

double SZSZLAOSSZ(const Value& lNetto) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return 0;
  const uint32_t rec = w->recNo();
  const bool net = lNetto.logicalOr(false);
  std::vector<std::string> codes;
  std::vector<double> nets;
  const int qty = w->fieldPos("SZMENNY") > 0 ? w->fieldPos("SZMENNY") : 4;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted() || w->fieldGet(qty).numberOr(0) == 0) continue;
    const std::string code = prices::EAGKIF(6).stringOr("");
    size_t i = 0;
    while (i < codes.size() && codes[i] != code) ++i;
    if (i == codes.size()) {
      codes.push_back(code);
      nets.push_back(0);
    }
    nets[i] = rt::money::add(nets[i], prices::ENETAR());
  }
  // Added on the decimals, never on the binary noise of the line values.
  double total = rt::money::sum(nets);
  // The VAT is rounded once per code, as the printed invoice's breakdown shows it.
  if (!net)
    for (size_t i = 0; i < codes.size(); ++i)
      total = rt::money::add(total, rt::roundHalfAway(rt::money::percentOf(nets[i], prices::vatPercentOf(Value(codes[i]))), 0));
  w->goTo(rec);
  return rt::roundHalfAway(total, prices::N_KEREK());
}

Value KPSZOSSZDISP(const Value& cNev, Value* cMegj) {
  const bool withName = !cNev.isNil();
  Value spec = window(8, 5, withName ? 19 : 15, 73, 3);
  const double net = SZSZLAOSSZ(Value(true));
  const double gross = SZSZLAOSSZ();
  auto name = std::make_shared<Value>(cNev);
  auto remark = std::make_shared<Value>(Value(std::string(50, ' ')));
  if (cMegj) *cMegj = *remark;

  rt::PrivateScope scope;
  scope.declare("GetList", Value::array());
  const Value getList = util::varValue("GetList");
  const Value win = callIfExists("ABLAKNYIT", {spec, Value("Fizetendő összesen"), Value(), Value(true)});
  if (withName) {
    auto slot = [](std::shared_ptr<Value> v) {
      return Value(rt::CodeBlock::fromFunction([v](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) *v = a[1];
        return *v;
      }));
    };
    const Value nameValid = check([name] { return !rt::isEmpty(*name); }, "{||!Empty(cNev)}");
    callIfExists("SAYGEN", {win, Value(), Value(), Value(1), Value(2), Value("Vásárló neve")});
    getList.asArray()->items.push_back(
        callIfExists("GETGEN", {win, Value(), Value(), Value(1), Value(), Value(), nameValid, slot(name), Value("cNev")}));
    callIfExists("SAYGEN", {win, Value(), Value(), Value(2), Value(2), Value("Megjegyzés  ")});
    getList.asArray()->items.push_back(
        callIfExists("GETGEN", {win, Value(), Value(), Value(2), Value(), Value(), Value(), slot(remark), Value("cMegj")}));
  }
  auto amount = [](double v) { return rt::transform(Value::number(v), "9,999,999,999") + " Ft"; };
  const std::string font = ".Times New Roman CE Bold";
  callIfExists("STATGEN", {win, Value(5), Value(18), Value("Fizetendő :" + amount(gross)), Value("20" + font)});
  callIfExists("STATGEN", {win, Value(6), Value(10), Value("Netto érték :" + amount(net)), Value("13" + font)});
  callIfExists("STATGEN", {win, Value(6), Value(40), Value("ÁFA érték :" + amount(rt::money::sub(gross, net))), Value("13" + font)});

  int key = 0;
  if (!withName) {
    callIfExists("INKEY", {Value(0)});
  } else if (rt::functionExists("READMODALR")) {
    for (;;) {
      key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
      if (key == 27 || (key == 3 && !rt::isEmpty(*name))) break;
    }
  } else {
    key = 27;  // without the entry reader nothing can be confirmed
  }
  getList.asArray()->items.clear();
  callIfExists("ABLAKZAR");
  if (cMegj) *cMegj = *remark;
  if (!withName) return Value();
  return key == 27 ? Value("") : *name;
}

int KPVNEVLEN() {
  auto& areas = table::workAreas();
  const int back = areas.current();
  int width = 30;
  if (DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1))) {
    table::WorkArea* h = areas.currentArea();
    if (const int pos = h ? h->fieldPos("SZKPVEVO") : 0; pos > 0) width = h->fieldDef(pos).len;
  }
  areas.select(back);
  return width;
}

bool SZOSSZDISP() {
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(false));
  auto exportFlag = std::make_shared<bool>(false);
  std::vector<Value> list = headerFields();

  const Value header = rt::publics::get("szlafej");
  Value save;
  if (!DBSET(header, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* h = table::workAreas().currentArea();
  // The invoice discount takes the cheque account's place.
  if (const int disc = h ? h->fieldPos("SZFENG") : 0; disc > 0)
    for (Value& s : list)
      if (doc::get(s, 1).numberOr(0) == 9) {
        s.asArray()->items[0] = Value(disc);
        s.asArray()->items[3] = Value();
        break;
      }
  if (h && h->fieldCount() > 25 && !FILEPATH("UGYNOKOK.DBF").empty())
    list.push_back(spec(26, {}, check([] {
      return logicalIfExists("KODELLEDIT", {doc::descriptor("ugynokok"), Value(true), Value(true), Value(true)}, true);
    }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"), {}, explain("ugynokok")));
  if (!FILEPATH("DEVIZAS.TXT").empty()) {
    list.push_back(spec(19, check([exportFlag] {
      *exportFlag = LEXPVIZSG(elem(5));
      return *exportFlag;
    }, "{||lExp:=LEXPVIZSG(aGet[5])}"),
                        check([] {
                          return logicalIfExists("KODELLEDIT", {doc::descriptor("deviza"), Value(false), Value(false), Value(true), Value(),
                                                                arr({Value(1), Value(2), Value(3), Value(4)})},
                                                 true);
                        }, "{||KODELLEDIT(deviza,.F.,.F.,.T.,,{1,2,3,4})}"),
                        Value("@!"), explain("deviza")));
    list.push_back(spec(20, check([exportFlag] { return *exportFlag; }, "{||lExp}"),
                        check([] { return !rt::isEmpty(elem(20)); }, "{||!Empty(aGet[20])}")));
  }
  const Value fields = Value::array(std::move(list));
  callIfExists("AGETGEN", {header, fields, Value(1)});
  lookup::SZLASZGEN(Value(1), aGetVar(), Value(1), Value(1), elem(2));

  const std::string title = std::string(rt::rtrim(doc::get(doc::get(header, 1), 2).stringOr(""))) +
                            (rt::publics::get("lHun").logicalOr(false) ? " adatok" : "daten");
  const Value key = callIfExists("AGETINP", {header, window(0, 2, 13, 75, 9), Value(title), fields, Value(1), Value(2), Value(false),
                                             window(15, 1, 22, 76, 3), Value(), callIfExists("SZ_WMG", {Value("2")})});
  auto& areas = table::workAreas();
  for (const char* t : {"fizmod", "bank"})
    if (const Value d = doc::descriptor(t); TableDesc::isDescriptor(d) && areas.areaOf(TableDesc(d).alias()) > 0) DB_IO(d, DBIO_CLOSE);
  callIfExists("AGETMEGJR");
  DBREST(save);
  callIfExists("ABLAKZAR");
  return key.numberOr(0) == 3;
}

VAB_REGISTER(sales_cash_sale_totals) {
  using rt::Args;
  rt::registerFunction("SZSZLAOSSZ", [](Args a) { return Value::number(SZSZLAOSSZ(a[1])); }, 0, 1);
  rt::registerFunction("KPSZOSSZDISP", [](Args a) {
    Value remark;
    const Value name = KPSZOSSZDISP(a[1], &remark);
    if (a.count() >= 2) a.ref(2) = remark;
    return name;
  }, 0, 2);
  rt::registerFunction("KPVNEVLEN", [](Args) { return Value(KPVNEVLEN()); }, 0, 0);
  rt::registerFunction("SZOSSZDISP", [](Args) { return Value(SZOSSZDISP()); }, 0, 0);
}

}  // namespace vab::sales::cash_sale
