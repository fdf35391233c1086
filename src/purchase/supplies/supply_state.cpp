#include "purchase/supplies/supply_state.h"

#include "platform/rt/per_task.h"

namespace vab::purchase::supplies {

namespace {
rt::PerTask<SupplyEntryState>& states() {
  static rt::PerTask<SupplyEntryState> m;
  return m;
}
}  // namespace

SupplyEntryState& supplyEntryState() { return states().mine(); }

void dropSupplyEntryState() { states().drop(rt::currentTask().id()); }

}  // namespace vab::purchase::supplies
