// Two list helpers: the look-up columns of another table and the left part of a code; and the
// entry block that lets a field be passed while another is empty.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::ledger {

// A copy of the column list with a look-up column {descriptor of `tableName`, key field, spec}
// for each spec that the list passed in does not hold already.
rt::Value TOMBSUM2S(const rt::Value& columns, const rt::Value& specs, const rt::Value& tableName, const rt::Value& keyField);
// The first `length` characters of the text (all of it when shorter).
std::string RIFOCIKKR(std::string_view text, double length);

}  // namespace vab::ledger
