#include <cmath>
#include <string>

#include "master/articles/article_values.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_checks.h"
#include "sales/orders/item_checks_common.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;
using util::pick3;

namespace {

// The label the line was last shown in, handed back to ABLAKSAYS on the next call.
rt::PerTask<Value>& shownLabel() {
  static rt::PerTask<Value> m;
  return m;
}

// A whole number, no separator, a minus sign when negative.
std::string whole(double n) {
  double r = std::round(n);
  if (r == 0) r = 0;  // no "-0"
  return rt::fixedText(r, 0);
}

}  // namespace

std::string availabilityLine(double stock, double customerOrders, bool showCustomerOrders, double ownOrders) {
  std::string line = pick3("Készlet: ", "Bestand: ", "Stocks: ") + whole(stock);
  if (showCustomerOrders) line += pick3(",  Vevői rend.: ", ",  Kundenbest.: ", ",  Cust. orders: ") + whole(customerOrders);
  line += pick3(",  Szabad készl.: ", ",  Freie Menge: ", ",  Free amount: ") + whole(stock - customerOrders);
  if (ownOrders != 0) line += pick3(",  Saját rend.: ", ",  Eigene Best.: ", ",  Own orders: ") + whole(ownOrders);
  return rt::padr(line, 70);
}

bool VANARUR(const Value& nTelep, const Value& nJel, bool lPromoVan, bool& lPromoOk) {
  VAB_PROC("VANARUR");
  const Value aGet = util::varValue("aGet");
  const Value article = element(aGet, 3);
  const Value quantity = element(aGet, 4);
  // An article without stock keeping takes any quantity (its stock-keeping field holds "0" or
  // nothing for a kept article).
  if (articles::stockHandlingOff(articleField(article, 18))) return true;

  if (lPromoVan && !rt::isEmpty(articleField(article, 38)) && lPromoOk) {
    const Value field = entry::XGETACTIVE();
    if (field.isObject()) {
      const double now = form::callObj(field, "GetData").numberOr(0);
      const double before = VALSTRTRAN(form::objMember(field, "cOriginal").stringOr("")).numberOr(0);
      if (now < before) lPromoOk = false;
    }
  }

  bool result = true;
  const auto stockCheck = [&] {
    return rt::callFunction("VANARU", {nTelep, article, quantity, Value(0), Value(), Value(), Value()}).logicalOr(false);
  };
  if (variantOn("FOFADO")) {
    result = stockCheck();
    const Value figures = rt::callFunction("AKTKESZ", {nTelep, article, Value(true), Value(true)});
    const double stock = element(figures, 1).numberOr(0);
    double pending = rt::callFunction("FUGGOREND", {article}).numberOr(0);
    const bool showPending = pending != 0;
    if (showPending && nJel.numberOr(0) == 2) {
      // The item being changed is among the pending orders already.
      if (table::WorkArea* w = table::workAreas().currentArea(); w && !w->eof() && w->fieldCount() >= 4)
        pending = rt::money::sub(pending, w->fieldGet(4).numberOr(0));
    }
    const std::string line = availabilityLine(stock, showPending ? pending : 0, showPending, rt::callFunction("FUGGOSREND", {article}).numberOr(0));
    Value& label = shownLabel().mine();
    label = rt::callFunction("ABLAKSAYS", {label, Value(3), Value(35), Value(line)});
  }
  if (variantOn("LVOZOVE")) result = stockCheck();
  return result;
}

namespace item_checks_detail {
void resetAvailability() { shownLabel().drop(rt::currentTask().id()); }
}  // namespace item_checks_detail

VAB_REGISTER(sales_orders_item_availability) {
  rt::registerFunction("VANARUR", [](rt::Args a) {
    bool ok = a[4].logicalOr(false);
    const bool r = VANARUR(a[1], a[2], a[3].logicalOr(false), ok);
    if (a.count() >= 4) a.ref(4) = Value(ok);
    return Value(r);
  }, 0, 4);
}

}  // namespace vab::sales::orders
