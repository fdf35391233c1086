#include "purchase/supplier_orders/supplier_state.h"

#include "platform/rt/per_task.h"

namespace vab::purchase::supplier_orders {

namespace {
rt::PerTask<SupplierFormState>& states() {
  static rt::PerTask<SupplierFormState> m;
  return m;
}
}  // namespace

SupplierFormState& supplierFormState() { return states().mine(); }

void dropSupplierFormState() { states().drop(rt::currentTask().id()); }

}  // namespace vab::purchase::supplier_orders
