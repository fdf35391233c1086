// Spreadsheet column letters and numbers both ways, field positions of a table by name, and the
// insertion of a field column (with its in-cell edit block) into a browse's column list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab {

// "A" 1 .. "Z" 26, "AA" 27 .. "ZZ" 702; a character that is not A..Z counts 0.
int64_t EXCOSZLOPN(std::string_view letters);
// The letters of a column number; nullopt above 702.
std::optional<std::string> EXCOSZLOPC(int64_t n);
// The position of a field (0 when the table has none of that name), or an array of positions for
// an array of names; NIL for anything else. The table is opened in this task when it is not open;
// the work area, record and order current before come back.
rt::Value DBFLDPOS(const rt::Value& table, const rt::Value& names);
// Puts field number `field` into the column list at `position` (2 when empty and the field is
// not a column yet; moved there when it is) and sets the edit entry of its column to a block of
// the expression (a bare function name is called without arguments; no expression: NIL).
void MODFLDSET(int64_t field, const rt::Value& position, rt::Value& columns, rt::Value& edits,
               const rt::Value& expression);

}  // namespace vab
