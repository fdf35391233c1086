#include "purchase/supplies/header_checks.h"

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab::purchase::supplies {

using rt::Value;
using util::callIfExists;

namespace {

Value aGet() { return util::varValue("aGet"); }
Value elem(int n) {
  const Value a = aGet();
  return a.isArray() && a.asArray()->size() >= static_cast<size_t>(n) ? a.asArray()->at(static_cast<size_t>(n)) : Value();
}
bool creditNote() { return util::varValue("lJovair").logicalOr(false); }
int lastKey() { return static_cast<int>(form::NLASTKEY().numberOr(0)); }

}  // namespace

bool DSZELL() {
  if (!rt::upper(elem(6).stringOr("")).starts_with("HUF")) return true;
  if (elem(7).numberOr(0) != 1) callIfExists("GETSET", {Value(7), Value(1)});
  return false;
}

bool DSZSET() {
  if (rt::isEmpty(elem(7))) {
    std::vector<Value> args{Value(7), elem(6), elem(4)};
    if (creditNote()) args.emplace_back(true);
    callIfExists("DEVARFSET", std::move(args));
  }
  return true;
}

bool rateValid() { return elem(7).numberOr(0) > 0; }

bool SZLASZGENB(const Value& nJel, const Value& aGet, const Value& nElem, const Value& nField, const Value& dDate, const Value&,
                const Value&, const Value& nRow, const Value& nCol, const Value& lReserve) {
  if (nJel.numberOr(0) != 1) return true;
  auto& ws = table::workAreas();
  const int back = ws.current();
  const int real = ws.areaOf("BSZFEJ");
  if (real <= 0) return true;
  ws.select(real);
  lookup::SZLASZGEN(nJel, aGet, nElem, nField, dDate, nRow, nCol, lReserve);
  if (back > 0) ws.select(back);
  return true;
}

bool BSZSZAMIR(const Value& aGet, const Value& nJel) {
  if (nJel.numberOr(0) != 1) return true;
  const Value special = form::objMember(form::OGETDATA(), "aSpeckod");
  if (special.isArray() && !special.asArray()->items.empty() && aGet.isArray() && aGet.asArray()->size() >= 2)
    form::callObj(special.asArray()->at(1), "setData", {aGet.asArray()->at(2)});
  return true;
}

bool VOLTBSZ(const Value& nJel, const Value& nSzlafej) {
  auto& ws = table::workAreas();
  const int back = ws.current();
  const Value typed = elem(3);
  if (lastKey() == 3) return true;
  if (sales::variantOn("LVOZOVE") && rt::isEmpty(typed)) return false;
  if (nJel.numberOr(0) != 1) return true;
  table::WorkArea* w = ws.area(static_cast<int>(nSzlafej.numberOr(0)));
  if (!w) return true;
  ws.select(static_cast<int>(nSzlafej.numberOr(0)));
  const int order = w->order();
  const uint32_t rec = w->recNo();
  w->setOrder(2);
  const std::string text(rt::rtrim(typed.stringOr("")));
  bool found = false;
  if (w->seek(Value(HUPPER(typed.stringOr(""))), false))
    for (; !w->eof() && rt::rtrim(w->fieldGet(3).stringOr("")) == text; w->skip(1))
      if (rt::valuesEqual(w->fieldGet(5), elem(5), true)) {
        found = true;
        break;
      }
  bool ok = true;
  if (found) {
    const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott szállító valószínűleg már rögzített !|Jóváhagyja ?"),
                                                            Value(), Value("IN")})
                                   .stringOr("");
    ok = rt::upper(answer) == "I";
  }
  w->setOrder(order);
  w->goTo(rec);
  if (back > 0) ws.select(back);
  return ok;
}

bool NEMVALT(const Value& nJel) {
  if (nJel.numberOr(0) != 2) return true;
  const Value get = callIfExists("XGETACTIVE");
  if (!get.isObject()) return true;
  const double now = rt::parseNumber(rt::ltrim(form::callObj(get, "GETEDITBUFFER").stringOr("")));
  const double before = form::callObj(get, "GETORIGINAL").numberOr(0);
  if (now != before) form::callObj(get, "UNDO");
  return true;
}

bool deliveryDateValid(int nJel) {
  const Value d = elem(4);
  const rt::Date date = d.isDate() ? d.asDate() : rt::Date();
  if (date.empty() || date < rt::clock::today() + (-600)) return false;
  if (nJel == 1) {
    SZLASZGENB(Value(1), aGet(), Value(2), Value(2), d, Value(4), Value(1));
    BSZSZAMIR(aGet(), Value(1));
  }
  return util::logicalIfExists("NAPDELL", {d}, true);
}

bool dueDateValid() { return util::logicalIfExists("DATELL2", {elem(4), elem(8)}, true); }

VAB_REGISTER(purchase_supply_header_checks) {
  using rt::Args;
  rt::registerFunction("DSZELL", [](Args) { return Value(DSZELL()); }, 0, 0);
  rt::registerFunction("DSZSET", [](Args) { return Value(DSZSET()); }, 0, 0);
  rt::registerFunction("SZLASZGENB", [](Args a) {
    return Value(SZLASZGENB(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]));
  }, 1, 10);
  rt::registerFunction("BSZSZAMIR", [](Args a) { return Value(BSZSZAMIR(a[1], a[2])); }, 1, 2);
  rt::registerFunction("VOLTBSZ", [](Args a) { return Value(VOLTBSZ(a[1], a[2])); }, 1, 2);
  rt::registerFunction("NEMVALT", [](Args a) { return Value(NEMVALT(a[1])); }, 0, 1);
}

}  // namespace vab::purchase::supplies
