#include "purchase/supplies/item_values.h"

#include <cmath>
#include <string>

#include "master/prices/decimals.h"
#include "master/prices/entry_lines.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "purchase/supplies/supply_totals.h"
#include "sales/lines/article_fields.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/value_checks.h"

namespace vab::purchase::supplies {

using rt::Value;

namespace {

using util::given;
using util::num;
using rt::at;
// Unlike util::sameValue, two NILs are the same here.
bool sameValue(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  return a.isNil() && b.isNil();
}
// A multiplier that changes nothing: empty, 0 or exactly 1.
bool plainMultiplier(const Value& m) { return !given(m) || (m.isNumeric() && m.asNumber() == 1); }
double round(double v, int places) { return rt::roundHalfAway(v, places); }

// A field of the current record by name, else by its place in the item table.
double itemNumber(const char* name, int pos) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof()) return 0;
  const int p = w->fieldPos(name);
  const int at = p > 0 ? p : pos;
  return at <= w->fieldCount() ? num(w->fieldGet(at)) : 0;
}

// What the computed entries remember of the line taken up and the supply it belongs to.
struct LineState {
  Value number;  // the supply met last; kept across a reset
  bool taken = false;
  Value item;  // aGet[2] of the line taken up
  double startNet = 0, startGross = 0, startHuf = 0;
  bool totalsHeld = false;
  double netTotal = 0, grossTotal = 0, hufTotal = 0;
};
rt::PerTask<LineState>& lineStates() {
  static rt::PerTask<LineState> s;
  return s;
}

double formNumber(size_t pos) { return num(at(util::varValue("aGet"), pos)); }

}  // namespace

bool BSTETSZAM(const Value& first, const Value& last) { return sales::lines::KSTETSZAM(first, last); }

Value TESZAM(const Value& nJelArg, const Value& number, const Value& kindArg, const Value& multiplier, const Value&) {
  LineState& s = lineStates().mine();
  const double nJel = num(nJelArg);
  if (nJel == 0) {
    const Value keep = s.number;
    s = LineState{};
    s.number = keep;
    return Value(true);
  }
  const std::string kind = kindArg.stringOr("");
  // The article look-ups of the line values may select the article table; the totals are
  // summed over the items.
  auto& areas = table::workAreas();
  const int itemsArea = areas.current();
  const bool foreign = given(multiplier);
  const double mult = num(multiplier);
  const int devKerek = prices::defaultCurrencyDecimals();
  using rt::money::add;
  using rt::money::sub;
  using rt::money::times;

  // The line as the form holds it now.
  const double net = prices::BGNETAR(multiplier, Value());
  auto gross = [] { return prices::BGBRUTTOSZAM(1, Value()); };
  auto huf = [&] { return round(times(net, mult), devKerek); };

  // A form refilled for an item of another supply starts afresh.
  const bool changed = VOLTPROC(Value("GETUPDATE")) && given(s.number) && !sameValue(number, s.number);
  s.number = number;

  const Value item = at(util::varValue("aGet"), 2);
  const bool takeUp = !s.taken || !sameValue(item, s.item) || changed;
  if (takeUp) {
    s.taken = true;
    s.item = item;
    s.startNet = net;
    s.startGross = foreign ? 0 : gross();
    s.startHuf = foreign ? huf() : 0;
  }
  const bool editing = nJel < 3;
  if ((kind.rfind('S', 0) == 0 && !s.totalsHeld) || (editing && takeUp) || changed) {
    areas.select(itemsArea);
    const SupplyTotals t = BBSZLAOSSZ(number, nJelArg);
    s.netTotal = t.net;
    s.grossTotal = t.gross;
    s.hufTotal = foreign ? round(times(t.net, mult), devKerek) : 0;
    s.totalsHeld = true;
  }
  areas.select(itemsArea);
  auto change = [editing](double now, double then) { return editing ? sub(now, then) : 0.0; };

  if (kind == "N") return Value::number(net);
  if (kind == "A") return Value::number(foreign ? round(times(net, mult), 2) : prices::BGBRUTTOSZAM(0, Value()));
  if (kind == "B") return Value::number(gross());
  if (kind == "E") return Value::number(times(formNumber(4), formNumber(6)));
  if (kind == "F") return Value::number(round(times(formNumber(5), mult), devKerek));
  if (kind == "SN") return Value::number(add(s.netTotal, change(net, s.startNet)));
  if (kind == "SA") {
    if (foreign) return Value::number(add(s.hufTotal, change(huf(), s.startHuf)));
    const double vatNow = editing ? sub(gross(), net) : 0;
    return Value::number(add(sub(s.grossTotal, s.netTotal), change(vatNow, sub(s.startGross, s.startNet))));
  }
  if (kind == "SB") return Value::number(add(s.grossTotal, editing ? sub(gross(), s.startGross) : 0.0));
  return Value::number(0);
}

std::string ERTSZAM(const Value&, const Value& multiplier, const Value& foreign) {
  const bool domestic = multiplier.isNumeric() && multiplier.asNumber() == 1 && !foreign.logicalOr(false);
  // A header that is not found gives no multiplier: the value in the supply's currency.
  const double mult = multiplier.isNumeric() ? multiplier.asNumber() : 1;
  const double value = rt::money::times(rt::money::times(itemNumber("BEMENNY", 4), itemNumber("BEEGYSAR", 5)), mult);
  return rt::str(round(value, prices::lineDecimals(domestic)), 12, 2);
}

double BERTSZAM1(const Value& multiplier) {
  const double value = rt::money::times(itemNumber("BEMENNY", 4), itemNumber("BEEGYSAR", 5));
  return round(value, prices::lineDecimals(plainMultiplier(multiplier)));
}

double BTAFA(const Value& value) {
  const double percent = prices::vatPercentOf(sales::lines::AGKIF(Value("AAFA")));
  return round(rt::money::percentOf(num(value), percent), 0);
}

double BKEDVEAR() {
  const double price = itemNumber("BEEGYSAR", 5);
  table::WorkArea* w = table::workAreas().currentArea();
  const int pos = w ? w->fieldPos("BARENGEDM") : 0;
  if (pos == 0 || w->eof()) return price;
  const double discount = num(w->fieldGet(pos));
  return discount == 0 ? price : rt::money::percentOff(price, discount);
}

bool ME2ELL(const Value& quantity) { return util::varValue("lJovair").logicalOr(false) || num(quantity) > 0; }

namespace {
bool returnedInStock(const Value& where) {
  const double q = formNumber(4);
  if (!util::varValue("lJovair").logicalOr(false) || !(q < 0)) return true;
  const Value article = at(util::varValue("aGet"), 3);
  const Value handling = sales::lines::TAGKIF(Value(18));
  return rt::callFunction("VANARU", {where, article, Value::number(std::fabs(q), 2), Value(0), handling, Value(), Value(false)})
      .logicalOr(false);
}
}  // namespace

bool VANARUGB(const Value& site) { return returnedInStock(site); }

bool VANARUGBR(const Value& position) {
  return returnedInStock(at(util::varValue("aGet"), static_cast<size_t>(num(position))));
}

namespace item_values_detail {
void forget() { lineStates().mine() = LineState{}; }
}  // namespace item_values_detail

VAB_REGISTER(purchase_supply_item_values) {
  using rt::Args;
  rt::registerFunction("BSTETSZAM", [](Args a) { return Value(BSTETSZAM(a[1], a[2])); }, 0, 2);
  rt::registerFunction("ERTSZAM", [](Args a) { return Value(ERTSZAM(a[1], a[2], a[3])); }, 1, 3);
  rt::registerFunction("BERTSZAM1", [](Args a) { return Value::number(BERTSZAM1(a[1])); }, 0, 1);
  rt::registerFunction("BTAFA", [](Args a) { return Value::number(BTAFA(a[1])); }, 1, 1);
  rt::registerFunction("BKEDVEAR", [](Args) { return Value::number(BKEDVEAR()); }, 0, 0);
  rt::registerFunction("ME2ELL", [](Args a) { return Value(ME2ELL(a[1])); }, 1, 1);
  rt::registerFunction("VANARUGB", [](Args a) { return Value(VANARUGB(a[1])); }, 0, 1);
  rt::registerFunction("VANARUGBR", [](Args a) { return Value(VANARUGBR(a[1])); }, 1, 1);
}

}  // namespace vab::purchase::supplies
