// What the order lists put aside for a browse's time and give back however the browse ends.
#pragma once

#include "platform/rt/task.h"
#include "platform/rt/value.h"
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

}  // namespace vab::sales::orders
