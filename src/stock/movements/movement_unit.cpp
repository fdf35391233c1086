#include "stock/movements/movement_unit.h"

#include <set>
#include <string>

#include "platform/rt/registry.h"
#include "stock/forms/stock_common.h"
#include "stock/maintenance/key_restock.h"
#include "stock/movements/movement_posting.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Value;

namespace {

// The stock keys of a record's values: its issuing and receiving warehouses with its article,
// the storage warehouse's by the record's partner.
void restockOf(const Value& values, std::set<std::string>& done) {
  if (!values.isArray() || values.asArray()->size() < 7) return;
  const rt::Array& v = *values.asArray();
  const Value article = v.at(6);
  const Value partner = v.size() >= 11 ? v.at(11) : Value();
  for (const int pos : {3, 4}) {
    const Value w = v.at(static_cast<size_t>(pos));
    if (w.numberOr(0) <= 0) continue;
    const bool store = storageWarehouse() != 0 && w.numberOr(0) == storageWarehouse();
    const std::string key = DATATOSTR(w) + "|" + DATATOSTR(article) + (store ? "|" + DATATOSTR(partner) : std::string());
    if (!done.insert(key).second) continue;
    if (store) restockPartnerKey(partner, article);
    else restockKey(w, article);
  }
}

}  // namespace

VAB_REGISTER(stock_movement_unit) {
  docstore::MovementPosting p;
  p.post = [](table::WorkArea& wa, bool fresh, Value& price, const std::function<void()>& between) {
    return postNew(Posted::of(wa), price, fresh, between);
  };
  p.reverse = [](table::WorkArea& wa) { return reverse(Posted::of(wa)); };
  p.restock = restockOf;
  docstore::registerMovementPosting(std::move(p));
}

}  // namespace vab::stock
