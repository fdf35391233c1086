// The record form of one row of the bank-rate entry's work table (SDBKARB) and the fills through
// the day's USD row of the same table (TOLTEK): a currency's dollar rate from its middle rate,
// and missing buying, selling and middle rates from the dollar rate.
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

// The form over the current row (mode 2: change). .F. for a deleted row or one that cannot be
// locked; otherwise the form's currency code. Changes go into the work table only.
rt::Value SDBKARB(const rt::Value& desc, const rt::Value& layout = {}, const rt::Value& mode = {});
// The WHEN ("USD") or VALID (any other step) of the dollar field, reading and changing the
// caller's PRIVATE aGet; `code` is the row's currency.
bool TOLTEK(const rt::Value& step, const rt::Value& code);

}  // namespace vab::currencies
