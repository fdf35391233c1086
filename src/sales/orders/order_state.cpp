#include "sales/orders/order_state.h"

#include "platform/rt/per_task.h"

namespace vab::sales::orders {

namespace {
rt::PerTask<OrderFormState>& states() {
  static rt::PerTask<OrderFormState> m;
  return m;
}
}  // namespace

OrderFormState& orderFormState() { return states().mine(); }

void dropOrderFormState() { states().drop(rt::currentTask().id()); }

}  // namespace vab::sales::orders
