#include "sales/orders/item_values.h"

#include <string>

#include "master/prices/entry_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/lines/article_fields.h"
#include "sales/orders/order_totals.h"
#include "util/callstack.h"
#include "util/value_checks.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

using util::given;
using util::num;
using util::sameValue;

// The cache of one item window: the row as it became current and the order's stored totals.
// NIL members are unset. Each function thread keeps its own.
struct ItemValueCache {
  Value order;  // never cleared
  Value item;
  Value startNet, startGross;
  Value netTotal, grossTotal;
};

ItemValueCache& cache() {
  static rt::PerTask<ItemValueCache> m;
  return m.mine();
}

Value currentItemNumber() {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || aGet.asArray()->size() < 2) return Value();
  return aGet.asArray()->at(2);
}

// An order total, the document-currency figure when RENDOSSZ gives one.
double total(const Value& order, bool net, bool takeCurrency) {
  Value dev;
  OrderTotalsCall call;
  call.number = order;
  call.net = net;
  call.force = true;
  if (takeCurrency) call.currency = &dev;
  const double r = RENDOSSZ(call);
  return takeCurrency && given(dev) ? num(dev) : r;
}

}  // namespace

bool RKSTETSZAM(const Value& from, const Value& to) { return lines::KSTETSZAM(from, to); }

Value TESZAM(const Value& nJelArg, const Value& order, const Value& kindArg, const Value& rate) {
  ItemValueCache& c = cache();
  const double nJel = num(nJelArg);
  if (nJel == 0) {
    c.item = c.startNet = c.startGross = c.netTotal = c.grossTotal = Value();
    return Value(true);
  }
  const bool withRate = given(rate);
  const bool domestic = util::varValue("lBelfoldi").logicalOr(false);
  const Value D(domestic);
  const std::string kind = kindArg.stringOr("");
  using prices::RGBRUTTOSZAM;
  using prices::RGNETAR;

  const bool orderChanged = VOLTPROC(Value("GETUPDATE")) && !c.order.isNil() && !sameValue(order, c.order);
  c.order = order;
  const Value item = currentItemNumber();
  const bool newRow = c.item.isNil() || !sameValue(c.item, item);
  if (newRow || orderChanged) {
    if (withRate && domestic) {
      c.startNet = Value::number(RGNETAR(Value(1)));
      c.startGross = Value::number(RGBRUTTOSZAM(1, Value(1), true));
    } else {
      c.startNet = Value::number(RGNETAR(rate));
      c.startGross = Value::number(RGBRUTTOSZAM(1, rate, domestic));
    }
    c.item = item;
  }
  const bool sumKind = kind.rfind('S', 0) == 0;
  if ((sumKind && c.netTotal.isNil()) || (nJel < 3 && newRow) || orderChanged) {
    if (!withRate) {
      c.netTotal = Value::number(total(order, true, false));
      c.grossTotal = Value::number(total(order, false, false));
    } else {
      c.netTotal = Value::number(total(order, true, true));
      c.grossTotal = Value::number(domestic ? total(order, false, true) : total(order, true, false));
    }
  }

  const bool live = nJel < 3;
  const double startNet = num(c.startNet), startGross = num(c.startGross);
  const double netTotal = num(c.netTotal), grossTotal = num(c.grossTotal);
  using rt::money::add;
  using rt::money::sub;
  if (kind == "N") return Value::number(RGNETAR(rate));
  if (kind == "A") return Value::number(!withRate || domestic ? RGBRUTTOSZAM(0, Value(), domestic) : 0);
  if (kind == "B") return Value::number(RGBRUTTOSZAM(1, rate, domestic));
  if (kind == "SN") return Value::number(add(netTotal, live ? sub(RGNETAR(rate), startNet) : 0));
  if (kind == "SA") {
    if (withRate && !domestic) return Value::number(0);
    double l = 0;
    if (live) {
      const double vatNow = withRate ? sub(RGBRUTTOSZAM(1, Value(1), true), RGNETAR(Value(1)))
                                     : sub(RGBRUTTOSZAM(1, rate, domestic), RGNETAR(rate));
      l = sub(vatNow, sub(startGross, startNet));
    }
    return Value::number(add(sub(grossTotal, netTotal), l));
  }
  if (kind == "SB") {
    if (withRate && domestic) {
      const double l = live ? sub(RGBRUTTOSZAM(1, Value(1), true), startGross) : 0;
      return Value::number(rt::money::times(add(grossTotal, l), num(rate)));
    }
    return Value::number(add(grossTotal, live ? sub(RGBRUTTOSZAM(1, rate, domestic), startGross) : 0));
  }
  return Value::number(0);
}

VAB_REGISTER(sales_order_item_values) {
  using rt::Args;
  rt::registerFunction("RKSTETSZAM", [](Args a) { return Value(RKSTETSZAM(a[1], a[2])); }, 0, 2);
  // The fifth argument of the column blocks (the column's picture) is not used.
  rt::registerFunction("TESZAM", [](Args a) { return TESZAM(a[1], a[2], a[3], a[4]); }, 1, 5);
}

}  // namespace vab::sales::orders
