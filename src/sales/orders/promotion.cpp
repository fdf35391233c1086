// The outside promotion component, reached only by name and only when aprom announces it.
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/orders/item_entry.h"
#include "util/byname.h"

namespace vab::sales::orders {

using rt::Value;

bool promotionComponent() { return rt::varExists("aprom"); }

bool promotionApplies(const Value& code, const Value& date) {
  if (!promotionComponent() || !rt::functionExists("PromoKeres")) return false;
  const Value answer = rt::callFunction("PromoKeres", {code, date});
  if (!answer.isArray()) return false;
  const auto& items = answer.asArray()->items;
  for (size_t i = 0; i < 2 && i < items.size(); ++i)
    if (!items[i].isNil() && !rt::isEmpty(items[i])) return true;
  return false;
}

bool applyPromotions(const Value& number, int itemArea, const Value& date) {
  // Without the component nothing is applied, and the calculation does not count as run.
  if (!promotionComponent()) return false;
  if (!rt::functionExists("PromoSzam")) {
    util::callOrSay("PromoSzam", {number, Value(itemArea), date}, util::pick3("A promóció számolás", "Die Promotionsrechnung", "The promotion calculation"));
    return false;
  }
  rt::callFunction("PromoSzam", {number, Value(itemArea), date});
  return true;
}

}  // namespace vab::sales::orders
