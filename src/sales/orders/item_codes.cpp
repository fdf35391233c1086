#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_checks.h"
#include "sales/orders/item_checks_common.h"
#include "ui/browse/tetbrowse.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/index_key.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;

namespace {

Value windowSpec(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// The partner pick list of the supplier and customer checks: the partner browse by name.
Value partnerPicker() {
  return Value(rt::CodeBlock::fromFunction([](rt::Args) { return rt::callFunction("VEVOEDIT", {rt::publics::get("partner"), Value(2)}); },
                                           "{||VevoEdit(partner,2)}"));
}

// What SZKODELL remembers of its last check: the edit text and the verdict.
struct CodeCheckMemory {
  std::string text;
  bool verdict = true;
};
rt::PerTask<CodeCheckMemory>& codeMemory() {
  static rt::PerTask<CodeCheckMemory> m;
  return m;
}

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

}  // namespace

bool SZALLELLP(const Value& allowEmpty) {
  VAB_PROC("SZALLELLP");
  const bool verdict = rt::callFunction("KODELL", {rt::publics::get("partner"), partnerPicker(), Value(!isEmptyArg(allowEmpty)), Value(true)})
                           .logicalOr(false);
  if (variantOn("FOFADO")) {
    // With the supplier gone its dependent field goes too, whatever the check said.
    const Value field = entry::XGETACTIVE();
    if (field.isObject() && rt::isEmpty(form::callObj(field, "GetData")) && !rt::isEmpty(element(util::varValue("aGet"), 11)))
      entry::GETSET(Value(11), Value(""));
  }
  return verdict;
}

bool CZSETIGEN() {
  if (!variantOn("FOFADO")) return true;
  const Value aGet = util::varValue("aGet");
  if (rt::isEmpty(element(aGet, 3)) && rt::isEmpty(element(aGet, 11))) entry::GETSET(Value(11), Value("I"));
  return true;
}

bool SZKODELL(const Value& table, const Value& pick) {
  VAB_PROC("SZKODELL");
  const Value field = entry::XGETACTIVE();
  if (!field.isObject()) return true;
  CodeCheckMemory& memory = codeMemory().mine();
  const std::string text = entry::GETBUFFER(field).stringOr("");
  bool verdict = true;
  Value save;
  if (entry::GETOBJURES(field) || (text == memory.text && !memory.verdict)) {
    if (DBSET(table, save, Value(1))) {
      if (table::WorkArea* w = table::workAreas().currentArea()) w->goTop();
      // A text is the program's own pick list (its callers' source), compiled as such.
      Value chosen;
      if (pick.isBlock()) chosen = rt::evalBlock(pick);
      else if (pick.isString()) chosen = rt::evalBlock(Value(rt::macroBlock(pick.asString())));
      if (chosen.isBlock()) chosen = rt::evalBlock(chosen);  // a text that spells a block
      if (chosen.isArray() && chosen.asArray()->size() > 0 && !chosen.asArray()->at(1).isNil()) {
        entry::GETBUFFER(field, chosen.asArray()->at(1));
      } else {
        verdict = false;
      }
      DBREST(save, Value(true));
    }
  } else if (DBSET(table, save, Value(1))) {
    if (form::objMember(field, "Changed").logicalOr(false)) {
      table::WorkArea* w = table::workAreas().currentArea();
      const Value key = lookup::INDEXCONV(form::callObj(field, "GetData"));
      if (!w || !w->seek(key, false)) {
        const bool hun = rt::publics::get("lHun").logicalOr(false);
        util::callIfExists("GET_ERROR",
                           {field,
                            Value(hun ? "Hibás kód !|Visszatérés után javíthat,|vagy Enterrel táblázatból választhat."
                                      : "Falsche Kode !|Nach der Rückkehr Korrigieren,|oder mit der Enter Taste von einer Tabelle wählen!"),
                            Value(hun ? "Nyomjon meg egy billentyľt !" : "Betätigen Sie eine beliebige Taste!")});
        verdict = false;
      }
    }
    DBREST(save, Value(true));
  }
  memory.text = text;
  memory.verdict = verdict;
  return verdict;
}

Value CIKKVAL(const Value& articles) {
  VAB_PROC("CIKKVAL");
  Value save;
  if (!DBSET(articles, save, Value(lookup::AGLSTSOR()))) return Value::array();
  if (table::WorkArea* w = table::workAreas().currentArea()) w->goTop();
  std::vector<Value> columns;
  for (int f : {1, 2, 3, 8, 6, 12, 7, 15, 16, 17}) columns.emplace_back(f);
  const Value title = Value::array({Value(TableDesc(articles).title()), callIfExists("WMG", {Value("KV")})});
  const Value edit = Value::array(std::vector<Value>(columns.size(), Value(false)));
  const Value result = rt::callFunction("KODBROWSE", {articles, windowSpec(1, 0, 22, 77), title, Value::array(std::move(columns)), Value(),
                                                      Value(1), Value(1), Value(), Value(), Value(), Value(), Value(), Value(), edit});
  DBREST(save);
  return result.isArray() ? result : Value::array();
}

double offerPurchaseValue(const Value& firstRecord, const Value& endBlock) {
  table::WorkAreas& areas = table::workAreas();
  const int items = areas.current();
  table::WorkArea* w = areas.currentArea();
  if (!w) return 0;
  const uint32_t back = w->recNo();
  const int purchase = articleFieldPos("ADEVBEAR");
  const int settlement = articleFieldPos("AELSZAR");
  double total = 0;
  w->goTo(static_cast<uint32_t>(firstRecord.numberOr(0)));
  while (!rt::evalBlock(endBlock).logicalOr(true)) {
    const Value article = w->fieldGet(3);
    double price = articleField(article, purchase).numberOr(0);
    if (price == 0) price = articleField(article, settlement).numberOr(0);
    total = rt::money::add(total, rt::money::times(price, w->fieldGet(4).numberOr(0)));
    areas.select(items);
    w->skip(1);
  }
  areas.select(items);
  w->goTo(back);
  return total;
}

void AJBARON(const Value& firstRecord, const Value& endBlock) {
  VAB_PROC("AJBARON");
  const int items = table::workAreas().current();
  table::WorkArea* w = table::workAreas().currentArea();
  const uint32_t back = w ? w->recNo() : 0;
  const double total = offerPurchaseValue(firstRecord, endBlock);
  callIfExists("ABLAKNYIT", {windowSpec(8, 16, 11, 62), Value::array({Value("Összegzés"), Value("Nyomjon egy tetszőleges gombot !")})});
  callIfExists("ABLAKCENTER", {Value(2), Value("Összes érték :" + rt::str(total, 11, 2))});
  callIfExists("INKEY", {Value(0)});
  callIfExists("ABLAKZAR");
  table::workAreas().select(items);
  if (w) w->goTo(back);
}

void FRENDPBSET(const Value& x) {
  // An installation's own handling of the push buttons; none in the system itself.
  if (!rt::functionExists("PBKAPCS")) return;
  const Value buttons = form::objMember(browse::GETTBROWSDATA(), "aPushButton");
  const size_t count = buttons.isArray() ? buttons.asArray()->size() : 0;
  rt::callFunction("PBKAPCS", {buttons, Value(static_cast<int>(count)), x});
}

namespace item_checks_detail {
void resetCodeCheck() { codeMemory().drop(rt::currentTask().id()); }
}  // namespace item_checks_detail

VAB_REGISTER(sales_orders_item_codes) {
  using rt::Args;
  rt::registerFunction("SZALLELLP", [](Args a) { return Value(SZALLELLP(a[1])); }, 0, 1);
  rt::registerFunction("CZSETIGEN", [](Args) { return Value(CZSETIGEN()); }, 0, 0);
  rt::registerFunction("SZKODELL", [](Args a) { return Value(SZKODELL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("CIKKVAL", [](Args a) { return CIKKVAL(a[1]); }, 0, 1);
  rt::registerFunction("AJBARON", [](Args a) {
    AJBARON(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("FRENDPBSET", [](Args a) {
    FRENDPBSET(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::sales::orders
