// What the order and offer forms keep between their routines while one document is entered:
// the offer items picked into a new order, the header form's height, the customer's open offers
// and the order the clerk chose to continue. It belongs to the task that runs the form, so two
// order windows open in two function threads never see each other's values.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

struct OrderFormState {
  rt::Value sTetelek;         // offer items to take into the new order: array of item-row arrays, NIL = none
  rt::Value sFejPlusSor;      // rows the header form takes beyond two, NIL = not set
  rt::Value sAjanlatok;       // the customer's open offers, NIL = absent (not the same as an empty list)
  rt::Value sValasztottRend;  // number of the order chosen to continue, NIL = none
};

// The current task's state, made on first use and dropped when the task ends.
OrderFormState& orderFormState();
// Forgets the current task's state.
void dropOrderFormState();

}  // namespace vab::sales::orders
