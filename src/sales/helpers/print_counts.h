// Numbers installations set through marker files for printing: invoice and delivery-note copies,
// order-confirmation copies, and the footer-line number.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// Copies of an invoice, or of a delivery note when lDeliv is not empty (1 without marker files).
double SZLAPLD(const rt::Value& lDeliv = {});
// Copies of an order confirmation, worked out at the first call and kept for the run.
double RENDVPLD();
// The footer-line number, 0 without its marker file.
double MARSOR();

namespace print_counts_detail {
void reset();
}  // namespace print_counts_detail

}  // namespace vab::sales
