// What the order lists and totals put aside for a while and give back however that ends.
#pragma once

#include "platform/rt/task.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales::orders {

// The hot keys F2 to F10 (F8 aside) put aside for a list's time and given back however it ends.
struct KeysAside {
  rt::Value keys = util::callIfExists("SAVSETK");
  ~KeysAside() { util::callIfExists("RESTSETK", {keys}); }
  KeysAside() = default;
  KeysAside(const KeysAside&) = delete;
  KeysAside& operator=(const KeysAside&) = delete;
};

// Deleted records shown for a list's time.
struct DeletedShown {
  bool on;
  bool hid = rt::currentTask().settings.deleted;
  explicit DeletedShown(bool show) : on(show) {
    if (on) rt::currentTask().settings.deleted = false;
  }
  ~DeletedShown() {
    if (on) rt::currentTask().settings.deleted = hid;
  }
  DeletedShown(const DeletedShown&) = delete;
  DeletedShown& operator=(const DeletedShown&) = delete;
};

// The table's order-number index for a seek or walk, put back afterwards; the record stays where
// the seek or walk left it.
struct OrderOne {
  table::WorkArea& w;
  int before;
  explicit OrderOne(table::WorkArea& a) : w(a), before(a.order()) {
    if (before != 1 && a.orderCount() >= 1) a.setOrder(1);
  }
  ~OrderOne() {
    if (w.order() != before) w.setOrder(before);
  }
  OrderOne(const OrderOne&) = delete;
  OrderOne& operator=(const OrderOne&) = delete;
};

}  // namespace vab::sales::orders
