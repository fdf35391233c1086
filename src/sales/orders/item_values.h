// The computed columns of the order and offer item form: the row's net, VAT and gross and the
// order's running totals, which already hold the change being typed into the current row.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// Re-evaluates the computed entries `from`..`to` of the item layout TBFldVez (all by default)
// into aGet and onto the form's display controls. Always true.
bool RKSTETSZAM(const rt::Value& from = {}, const rt::Value& to = {});

// TESZAM(mode, order number, value mode, rate) of the order item form: "N", "A", "B" the
// current row, "SN", "SA", "SB" the order's running totals; mode 0 clears the task's cache and
// answers .T.; any other value mode 0. This is the order module's own routine, registered as
// TESZAM; the invoice line editor's routine of that name is its own C++ function and is never
// reached through the registry.
rt::Value TESZAM(const rt::Value& nJel, const rt::Value& number = {}, const rt::Value& kind = {},
                 const rt::Value& rate = {});

}  // namespace vab::sales::orders
