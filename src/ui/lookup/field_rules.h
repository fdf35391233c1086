// The field rules of the code tables: for each column of a table's maintenance browse, the check
// a typed value must pass, whether the field may be changed, and for some a picture and the text
// shown beside a code. The record editor of the browse builds its form from them.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

// The rules of the table of the descriptor (selected in the current work area), NIL for a table
// without rules. `russianField`, when given, receives the field that holds Russian text (only
// for the tables that have one; left alone otherwise).
rt::Value KODELLGEN(const rt::Value& table, rt::Value* russianField = nullptr);

}  // namespace vab::lookup
