// The delivery-address form over a document header form: a small entry form for the address
// fields of the same header record, after which the header form goes on where it was.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// RSZCIM(DB_FEJ, nJel, aFieldVez1): true when the clerk accepted the small form.
bool RSZCIM(const rt::Value& table, int nJel, const rt::Value& fields);

}  // namespace vab::sales::orders
