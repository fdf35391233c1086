// The filter condition dialog of a browse column and the generators of its conditions. A
// condition is a block without arguments, run with the row to test current; what the user typed
// stays a value inside it and is never made into text to compile.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// The value of a column (its data link) on the current row.
rt::Value columnValue(const rt::Value& column);

rt::Value NFELTGEN(const rt::Value& column, const rt::Value& value);  // equal
rt::Value NFELTGEN(const rt::Value& column, const rt::Value& low, const rt::Value& high);  // range, open ends
rt::Value NFELTGENN(const rt::Value& column);  // |value| > 0.001
rt::Value CFELTGEN1(const rt::Value& column, const std::string& begin, const std::string& part);
rt::Value CFELTGEN2(const rt::Value& column, const std::string& part, int field);
rt::Value CFELTGEN3(const rt::Value& column, const std::string& low, const std::string& high);
rt::Value LFELTGEN(const rt::Value& column, const rt::Value& value);
bool TSZOVKERES(const rt::Value& blocks, const std::string& text);
rt::Value TCFELTGEN(const rt::Value& blocks, const std::string& text);
// The data links of the browse's text columns (at most 100); `columns` gets their numbers.
rt::Value BLOCKGYUJT(const rt::Value& browse, rt::Value& columns);

// The text folded for comparison (HUPPER with the collation forced).
std::string foldText(const std::string& text);

// SZURBEKER(column, browse state, column list by reference (true from the array picker),
// text switch): the condition the user asked for, or NIL.
rt::Value SZURBEKER(const rt::Value& column, const rt::Value& browseData, rt::Value& columns, const rt::Value& textMode);

}  // namespace vab::browse
