// The credit of a used advance invoice: when a final invoice that deducts an advance ("E:" and
// the advance invoice's number in its reference) is saved, the advance invoice is marked used
// ("Felhasznált") and a credit invoice repeats it with negated quantities. Mark and credit are
// written as one unit under a journal, and an advance marked used is never credited again, so
// two stations saving the same final invoice credit it once.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// ESZLAJOVA(cReference): credits the first advance invoice the reference names. The invoice
// header table is selected afterwards, on the record it stood on.
void ESZLAJOVA(const rt::Value& reference);

}  // namespace vab::sales
