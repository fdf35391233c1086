// The unit-price correction of a stored incoming supply: its items in the line-item browse under
// the header form, only the unit price editable. Nothing is posted again: stock, orders and the
// articles keep what the supply posted when it was entered.
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZTETMOD(supply number[, header row offset]): the record number of the supply's first item,
// 0 when it has none (the box of missing items). `rowOffset`, the rows the header form takes
// beyond its first, places the window under the form.
int BSZTETMOD(const rt::Value& number, const rt::Value& rowOffset = {});

}  // namespace vab::purchase::supplies
