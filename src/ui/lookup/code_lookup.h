// From a code stored in a business table to its code table: the description for a form or a
// list, or the raw value of one or more fields for a calculation. Every routine gives the caller
// its own work area back; the code table keeps the record it found (or stands at end of file).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::lookup {

// KODKIF(table, code, selector = 2, text = .T., @width). `table`: a descriptor, an alias or a
// work-area number; a table this task has not opened is opened at order 1 and stays open.
// Text mode: field 1 and the selected field as text, joined by a blank; a missing code gives the
// code and " Hibás kód !" as wide as the found text would be. Value mode: the field's value (its
// empty value when not found), an array for {} or {n, m, ...}, a block's result for
// {heading, block[, type]}, a chained look-up for {descriptor, key field, selector}.
// `codeWidth`, when given, receives the width of field 1 as text.
rt::Value KODKIF(const rt::Value& table, const rt::Value& code, const rt::Value& selector = {},
                 const rt::Value& textMode = {}, rt::Value* codeWidth = nullptr);

// The empty value of a value's type as the list generator's EMPTYVALGEN gives it (called by name
// when it is there): 0, blanks as long as the text, the empty date, NIL for any other type.
rt::Value emptyValue(const rt::Value& v);

// The type letter of the last value KODKIF returned in value mode, in this task ("" before any).
std::string kodkifLastType();

// The column blocks' look-ups in an open code table (number or alias), in its current order.
// `found` true: the table stands on the record already (a relation put it there). KODKIF0
// keeps the key field's position and whether the code needs converting in `keyPos` and `conv`,
// worked out on the first call.
rt::Value KODKIF0(const rt::Value& area, const rt::Value& code, const rt::Value& selector, const rt::Value& found,
                  rt::Value* keyPos = nullptr, rt::Value* conv = nullptr);
rt::Value KODKIF00(const rt::Value& area, const rt::Value& code, const rt::Value& selector, const rt::Value& found);
rt::Value KODKIF0S(const rt::Value& area, const rt::Value& code, const rt::Value& field, const rt::Value& noSeek);
rt::Value KODKIF0A(const rt::Value& area, const rt::Value& code, const rt::Value& fields, const rt::Value& noSeek);

// The selected field(s) of the current record after a positioning: a field number (its empty
// value when not found), {text, block} the block's result, {table, key field, selector} a chained
// look-up.
rt::Value MEZOGET(const rt::Value& selector, bool found);

// Finds the code in the current table, which has no order, from the top: the first record whose
// field 1 the code begins with (texts) or equals. At end of file when none.
bool DBKERES(const rt::Value& code);
// The code converted to the type of field 1 of the current table (VAL, CTOD of a text).
rt::Value KODCONV(const rt::Value& code);
// The table's current order when it is open in this task and its order is not 1, else NIL.
rt::Value DBORDSAV(const rt::Value& table);
// Whether the parent area has a relation into the child area. With `isExpr`: when not, whether
// the current order's key is an expression (holds "(" or "+").
bool VANDBREL(int parent, int child, bool* isExpr = nullptr);

}  // namespace vab::lookup
