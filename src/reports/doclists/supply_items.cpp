#include "reports/doclists/supply_items.h"

#include <functional>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_driver.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::varValue;

namespace {

struct Rows {
  std::vector<Value> fields, specs;
  void add(Value field, Value spec) {
    fields.push_back(std::move(field));
    specs.push_back(std::move(spec));
  }
};

Value lookupOf(const Value& table, int key, const Value& shown) { return Value::array({table, Value(key), shown}); }
Value computed(const std::string& title, std::function<Value()> fn, const char* type, std::string src) {
  return Value::array({Value(title), lookup::common::block(std::move(fn), std::move(src)), Value(type)});
}
table::WorkArea* here() { return table::workAreas().currentArea(); }
Value fieldHere(int n) {
  table::WorkArea* w = here();
  return w ? w->fieldGet(n) : Value();
}
int positionOf(const char* name) {
  table::WorkArea* w = here();
  return w ? w->fieldPos(name) : 0;
}
double numberOfText(const std::string& s) { return rt::val(s).value; }

// The exchange rate of the current line's document; 0 without the header (the forint value is
// then 0).
double documentRate() {
  const Value head = varValue("bszfej");
  if (!TableDesc::isDescriptor(head)) return 0;
  const CurrentAreaBack back;
  return lookup::KODKIF(head, fieldHere(1), Value(7), Value(false)).numberOr(0);
}

// The first `n` characters of the line's article code, by the installation's rule when it has one.
Value codePart(int n) {
  const Value code = fieldHere(3);
  if (rt::functionExists("RIFOCIKKR")) return rt::callFunction("RIFOCIKKR", {code, Value(n)});
  return Value(std::string(rt::utf8Left(code.stringOr(""), static_cast<size_t>(n))));
}

}  // namespace

std::string BSZERT(double rate) {
  table::WorkArea* w = here();
  if (!w) return rt::str(0, 12, 2);
  const int q = w->fieldPos("BEMENNY"), p = w->fieldPos("BEEGYSAR");
  const double quantity = w->fieldGet(q > 0 ? q : 4).numberOr(0);
  const double price = w->fieldGet(p > 0 ? p : 5).numberOr(0);
  return rt::str(rt::roundHalfAway(rt::money::times(rt::money::times(quantity, price), rate), 1), 12, 2);
}

Value BSZT_LST2() {
  VAB_PROC("BSZT_LST2");
  const Value items = varValue("bsztet");
  const Value head = varValue("bszfej");
  const Value agtor = varValue("agtor");
  const std::string title = txt("Árubeérkezések listája", "Wareneinlieferungsliste", "Incoming supplies list");
  const Value quantity = rt::publics::get("BSzTetFoSp").isArray() && rt::publics::get("BSzTetFoSp").asArray()->size() >= 4
                             ? rt::publics::get("BSzTetFoSp").asArray()->at(4)
                             : Value(4);
  Rows r;
  r.add(Value(1), lineSpec(true));
  r.add(lookupOf(head, 1, Value(4)), lineSpec(true));
  r.add(lookupOf(head, 1, Value(5)), lineSpec(true, partnerCheck(false)));
  r.add(lookupOf(head, 1, Value(6)), lineSpec(false, itemListCurrencyCheck(), Value("@!")));
  r.add(Value(3), lineSpec(true, articleCodeCheck(), varValue("P_ASZAM_")));
  r.add(quantity, lineSpec(true, {}, {}, Value("BEMENNY")));
  r.add(Value(5), lineSpec(true));
  r.add(computed(R_IDSTR(21) + txt(" (Dev)", " (Dev.)", " (Curr.)"), [] { return Value::number(numberOfText(BSZERT(1)), 2); }, "N",
                 "{||VAL(BSZERT(1))}"),
        lineSpec(true, {}, {}, Value("SZTETDEV")));
  r.add(computed(R_IDSTR(21) + " (Ft.)", [] { return Value::number(numberOfText(BSZERT(documentRate())), 2); }, "N",
                 "{||VAL(BSZERT(KODKIF(bszfej,FieldGet(1),7,.F.)))}"),
        lineSpec(true, {}, {}, Value("SZTETFT")));

  std::vector<Value> columns = r.fields;
  columns[2] = lookupOf(head, 1, lookupOf(varValue("partner"), 5, Value(3)));
  columns[4] = lookupOf(agtor, 3, Value(2));
  std::vector<Value> sums{columns[5], columns[7], columns[8]};

  // The item table is current: its optional fields are found by position.
  if (const int n = positionOf("BTMEGJ"); n > 0) {
    r.add(Value(n), Value());
    columns.push_back(Value(n));
  }
  if (util::logicalIfExists("LVOZOVE", {}, false)) {
    r.add(lookupOf(agtor, 3, Value(31)), lineSpec(true, partnerCheck(false)));
    r.add(lookupOf(agtor, 3, Value(8)), lineSpec(true, articleGroupCheck(true), Value("@!")));
    r.add(computed("KINELUZ (I/N)", [] { return callIfExists("KICIKKIN", {fieldHere(3)}); }, "C", "{||KICIKKIN(FieldGet(3))}"),
          lineSpec(false, letterCheck(" IN"), Value("!")));
    r.add(computed("KI cikkszám", [] { return callIfExists("KICIKK", {fieldHere(3)}); }, "C", "{||KICIKK(FieldGet(3))}"), Value());
    columns.push_back(lookupOf(agtor, 3, Value(28)));
    const Value hectolitres = computed("Hektoliter", [] { return VALTRANSFORM(Value::number(callIfExists("ELMENNYBAME").numberOr(0)),
                                                                             "999999.99999"); },
                                       "N", "{||VALTRANSFORM(ELMENNYBAME(),'999999.99999')}");
    columns.push_back(hectolitres);
    sums.push_back(hectolitres);
  } else if (util::logicalIfExists("RIFOPEZI", {}, false)) {
    columns[3] = Value(3);
    columns.resize(6);
    for (int n : {4, 8, 12})
      columns.push_back(computed("Cikkszám " + std::to_string(n / 4), [n] { return codePart(n); }, "C",
                                 "{||RIFOCIKKR(FieldGet(3)," + std::to_string(n) + ")}"));
  } else {
    columns.push_back(lookupOf(agtor, 3, Value(3)));
  }
  if (const int n = positionOf("BGYARISZAM"); n > 0) {
    r.add(Value(n), lineSpec(true, {}, Value("@!")));
    columns.push_back(Value(n));
  }
  if (const int n = positionOf("BSZDISP"); n > 0) {
    r.add(Value(n), lineSpec(true));
    columns.push_back(Value(n));
  }

  const Value fields = Value::array(r.fields);
  std::vector<Value> args{Value(0), items, Value::array({Value(5), Value(11), Value(13), Value(66), Value(), Value(true), Value(3), Value(1)}),
                          Value(title), fields, Value::array(r.specs), Value(15), Value(20), Value(), Value(), Value("")};
  const Value rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return Value::array({rows.isArray() ? rows : Value::array({}), fields, Value::array(std::move(sums)), Value::array(std::move(columns)),
                       Value(title + args[10].stringOr(""))});
}

void BSZT_LST() {
  VAB_PROC("BSZT_LST");
  const Value items = varValue("bsztet");
  if (!TableDesc::isDescriptor(items)) return;
  const CurrentAreaBack back;
  if (!DBSELECT(items, Value(false), Value(1))) return;
  GEN_LST(items, [] { return BSZT_LST2(); }, viewAction("BSZKARB", 1));
}

VAB_REGISTER(doclists_supply_items) {
  rt::registerEntryPoint("BSZT_LST", [](Args) { BSZT_LST(); return Value(); }, 0, 0);
  rt::registerFunction("BSZT_LST2", [](Args) { return BSZT_LST2(); }, 0, 0);
  rt::registerFunction("BSZERT", [](Args a) { return Value(BSZERT(a[1].numberOr(0))); }, 1, 1);
}

}  // namespace vab::doclists
