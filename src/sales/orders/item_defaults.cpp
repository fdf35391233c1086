#include <string>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/orders/item_checks.h"
#include "sales/orders/item_checks_common.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;

namespace {

constexpr int kPgDn = 3;

bool defined(const char* name) { return rt::varExists(name); }

// The item table's field position, 0 without it; the item table is the current work area.
int itemFieldPos(const char* name) {
  const table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldPos(name) : 0;
}

}  // namespace

bool RKEDVSET(int nPromoPos, bool& lPromoVan, bool lGongyoleg, bool& lGongyVan) {
  VAB_PROC("RKEDVSET");
  // Leaving the form sets no default.
  if (form::NLASTKEY().numberOr(0) == kPgDn) return true;
  const Value aGet = util::varValue("aGet");
  const Value aFejGet = util::varValue("aFejGet");
  const Value article = element(aGet, 3);

  // The partner's discount fills an empty discount, and only for a newly typed article.
  if (defined("partkedv") && rt::isEmpty(element(aGet, 6)) && !FILEPATH("PARTKEDV.DBF").empty()) {
    const double discount = rt::callFunction("PARTKEDVAD", {element(aFejGet, 6), article}).numberOr(0);
    const Value field = entry::XGETACTIVE();
    if (discount > 0 && form::objMember(field, "Changed").logicalOr(false)) entry::GETSET(Value(6), Value::number(discount, 1));
  }

  // A promotion is only noted here; its calculation is the item form's.
  if (defined("aprom") && nPromoPos > 0 && !lPromoVan && rt::functionExists("PROMOKERES")) {
    const Value code = articleField(article, nPromoPos);
    if (!rt::isEmpty(code)) {
      const Value found = rt::callFunction("PROMOKERES", {code, element(aFejGet, 8)});
      lPromoVan = !rt::isEmpty(element(found, 1)) || !rt::isEmpty(element(found, 2));
    }
  }

  if (const int pos = itemFieldPos("RTSZALL"); pos > 0 && rt::isEmpty(element(aGet, static_cast<size_t>(pos)))) {
    if (const int from = articleFieldPos("ABESZALL"); from > 0) {
      const Value supplier = articleField(article, from);
      if (!rt::isEmpty(supplier)) entry::GETSET(Value(pos), supplier, Value::array({rt::publics::get("partner"), Value(2)}));
    }
  }
  if (const int pos = itemFieldPos("RTJUTALEK"); pos > 0 && rt::isEmpty(element(aGet, static_cast<size_t>(pos)))) {
    if (const int from = articleFieldPos("AUJUTALEK"); from > 0) {
      const Value rate = articleField(article, from);
      if (!rt::isEmpty(rate)) entry::GETSET(Value(pos), rate);
    }
  }
  if (lGongyoleg && !lGongyVan) lGongyVan = GONGYVAN(article);
  return true;
}

bool GONGYVAN(const Value& article) {
  const bool fezofuz = variantOn("FEZOFUZ");
  const double a = articleField(article, fezofuz ? 21 : 23).numberOr(0);
  const double b = articleField(article, fezofuz ? 22 : 25).numberOr(0);
  return a + b > 0;
}

bool UJTPROMOELL(const Value& nTJel, bool& lPromoOk) {
  if (nTJel.isNumeric() && nTJel.asNumber() == 1 && lPromoOk) {
    table::WorkArea* w = table::workAreas().currentArea();
    const Value article = w && w->fieldCount() >= 3 ? w->fieldGet(3) : Value();
    if (!rt::isEmpty(articleField(article, 38))) lPromoOk = false;
  }
  return lPromoOk;
}

VAB_REGISTER(sales_orders_item_defaults) {
  using rt::Args;
  rt::registerFunction("RKEDVSET", [](Args a) {
    bool promo = a[2].logicalOr(false), packaging = a[4].logicalOr(false);
    const bool r = RKEDVSET(static_cast<int>(a[1].numberOr(0)), promo, a[3].logicalOr(false), packaging);
    if (a.count() >= 2) a.ref(2) = Value(promo);
    if (a.count() >= 4) a.ref(4) = Value(packaging);
    return Value(r);
  }, 0, 4);
  rt::registerFunction("GONGYVAN", [](Args a) { return Value(GONGYVAN(a[1])); }, 1, 1);
  rt::registerFunction("UJTPROMOELL", [](Args a) {
    bool ok = a[2].logicalOr(false);
    const bool r = UJTPROMOELL(a[1], ok);
    if (a.count() >= 2) a.ref(2) = Value(ok);
    return Value(r);
  }, 0, 2);
}

}  // namespace vab::sales::orders
