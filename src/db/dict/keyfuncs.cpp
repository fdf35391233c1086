// Functions that index keys of the catalogue call by name, for as long as the subsystems that
// own them are not built. Each is registered only when nobody has registered it: the owner's
// registration replaces this one whichever static initialiser runs first.
#include <atomic>

#include "platform/rt/error.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"

namespace vab::db {

namespace {

// The width of the order-number part: fixed by the first order number of the run, for all
// threads, so that every key of the run has one layout.
std::atomic<int> indKifWidth{0};

// IND_KIF(order number, item number): the order number right-aligned in the kept width (a text
// order number unchanged), then the item number in two positions.
rt::Value indKif(rt::Args a) {
  const rt::Value& order = a[1];
  const rt::Value& item = a[2];
  if (!item.isNumeric() || !(order.isNumeric() || order.isString())) rt::argError("IND_KIF", {order, item});
  if (indKifWidth.load(std::memory_order_relaxed) == 0) {
    const int w = order.isNumeric() ? rt::defaultStrWidth(order.asNumeric())
                                    : static_cast<int>(order.asString().size());
    indKifWidth.store(w, std::memory_order_relaxed);
  }
  std::string key = order.isNumeric() ? rt::str(order.asNumber(), indKifWidth.load(std::memory_order_relaxed), 0)
                                      : order.asString();
  key += rt::str(item.asNumber(), 2, 0);
  return rt::Value(std::move(key));
}

}  // namespace

VAB_REGISTER(db_keyfuncs) {
  if (!rt::findFunction("IND_KIF")) rt::registerFunction("IND_KIF", indKif, 2, 2, true);
}

}  // namespace vab::db
