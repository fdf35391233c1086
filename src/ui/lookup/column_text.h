// The column spec of browses, screen lists, printed lists and saved layouts, and what it gives:
// a heading, a value and a display text with its type letter. A column spec is a field number of
// the browsed table, {heading, block[, type letter[, picture]]} for a computed column, or
// {code table descriptor, key field number or key text, KODKIF selector[, display format]} for a
// code look-up column.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::lookup {

// The column's heading from the descriptor's element `element` (3 short headings, 2 titles);
// one blank when there is no text heading.
std::string FEJGEN(const rt::Value& descriptor, const rt::Value& spec, const rt::Value& element = {});
// The column's value for the current record; the current area stays current.
rt::Value ADATGEN(const rt::Value& spec);
// The column's value as text; `type` (when given) receives its type letter.
std::string CADATGEN(const rt::Value& spec, rt::Value* type = nullptr);
// A display format applied: a width cuts texts, a picture formats numbers, {heading, format}
// formats by its inner format (and gives the heading for a NIL value).
rt::Value ADATFORM(const rt::Value& value, const rt::Value& format);
// Whether a look-up column with this format takes its heading from the key field.
bool KFEJKIF(const rt::Value& format);

}  // namespace vab::lookup
