// Joining two column lists: the listed table's columns as they are, then another table's columns
// as look-ups through a field of the listed table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// TOMBSUM2(first, second, descriptor variable name, link field number).
rt::Value TOMBSUM2(const rt::Value& first, const rt::Value& second, const rt::Value& tableName, const rt::Value& linkField);

}  // namespace vab::stock
