#include "purchase/supplies/supply_totals.h"

#include <string>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "purchase/supplies/item_values.h"
#include "sales/helpers/print_rows.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_checks.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

using util::given;
using util::num;
using util::sameValue;

// The footer totals of the last kind-1 footer, per task.
rt::PerTask<SupplyTotals>& footerCache() {
  static rt::PerTask<SupplyTotals> c;
  return c;
}

// The supply's currency multiplier from its header; a header without one (or none found)
// counts as forints.
double multiplierOf(const Value& number) {
  const Value header = util::varValue("bszfej");
  if (!TableDesc::isDescriptor(header)) return 1;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value m = lookup::KODKIF(header, number, Value(7), Value(false));
  areas.select(back);
  return m.isNumeric() && m.asNumber() != 0 ? m.asNumber() : 1;
}

Value currentNumber() {
  table::WorkArea* w = table::workAreas().currentArea();
  return w && w->fieldCount() >= 1 ? w->fieldGet(1) : Value();
}

}  // namespace

Value SupplyTotals::asArray() const {
  return Value::array({Value::number(net), Value::number(vat), Value::number(gross), Value::number(settlement)});
}

SupplyTotals BBSZLAOSSZ(const Value& number, const Value& nJel) {
  VAB_PROC("BBSZLAOSSZ");
  SupplyTotals t;
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* w = areas.currentArea();
  if (!w) return t;
  const uint32_t rec = w->recNo();
  const int d = prices::lineDecimals(multiplierOf(number) == 1);
  areas.select(area);
  const int qty = w->fieldPos("BEMENNY") > 0 ? w->fieldPos("BEMENNY") : 4;
  const int price = w->fieldPos("BEEGYSAR") > 0 ? w->fieldPos("BEEGYSAR") : 5;
  const int settle = w->fieldPos("BEELSZAR") > 0 ? w->fieldPos("BEELSZAR") : 6;
  using rt::money::add;
  using rt::money::times;
  bool walk;
  if (num(nJel) == 1) {
    w->goTop();
    walk = true;
  } else {
    walk = w->seek(number, false);
  }
  for (; walk && !w->eof() && sameValue(w->fieldGet(1), number); w->skip(1)) {
    if (w->deleted()) continue;
    const double v = rt::roundHalfAway(times(num(w->fieldGet(qty)), num(w->fieldGet(price))), d);
    // The VAT look-up reads the article table; the items stay current.
    const double vat = BTAFA(Value::number(v));
    areas.select(area);
    t.net = add(t.net, v);
    t.vat = add(t.vat, vat);
    t.gross = add(t.gross, add(v, vat));
    t.settlement = add(t.settlement, rt::roundHalfAway(times(num(w->fieldGet(qty)), num(w->fieldGet(settle))), d));
  }
  areas.select(area);
  w->goTo(rec);
  return t;
}

std::string BTETSUMSTR(const Value& kindArg, const Value& multiplier, const Value& column) {
  const int kind = static_cast<int>(num(kindArg));
  SupplyTotals& cache = footerCache().mine();
  if (kind == 1) cache = BBSZLAOSSZ(currentNumber());
  double value = cache.settlement;
  if (kind == 1) value = cache.net;
  else if (kind == 2)
    value = given(multiplier) ? rt::roundHalfAway(rt::money::times(cache.net, num(multiplier)), prices::defaultCurrencyDecimals())
                              : cache.vat;
  else if (kind == 3) value = cache.gross;
  return sales::COLSUMSTR(Value::number(value), column);
}

bool OSSZELL(const Value& nJel) {
  const double t = BBSZLAOSSZ(currentNumber(), nJel).net;
  if (util::varValue("lJovair").logicalOr(false)) return rt::money::compare(t, 0) >= 0;
  if (util::varValue("lFemir").logicalOr(false)) return rt::money::compare(t, 0.1) < 0;
  return rt::money::compare(t, 0) < 0;
}

VAB_REGISTER(purchase_supply_totals) {
  using rt::Args;
  rt::registerFunction("BBSZLAOSSZ", [](Args a) { return BBSZLAOSSZ(a[1], a[2]).asArray(); }, 1, 2);
  rt::registerFunction("BTETSUMSTR", [](Args a) { return Value(BTETSUMSTR(a[1], a[2], a[3])); }, 1, 3);
  // OSSZELL is the invoice lines' registered name; the item entry calls this one directly.
}

}  // namespace vab::purchase::supplies
