// What the supplier-order forms keep between their routines while one order is entered. It
// belongs to the task that runs the form, so two supplier-order windows open in two function
// threads never see each other's values.
#pragma once

namespace vab::purchase::supplier_orders {

struct SupplierFormState {
  // The header form's entries minus two: the item maintenance places its browse under the form.
  int nFejSorKorr = 0;
};

// The current task's state, made on first use and dropped when the task ends.
SupplierFormState& supplierFormState();
// Forgets the current task's state.
void dropSupplierFormState();

}  // namespace vab::purchase::supplier_orders
