// The criteria of a query (aFelt, one row per column spec) turned into test blocks and value
// blocks, and the index range of the first criterion an index of the base table can drive.
//
// A row: {from value or the only value, to value, exact flag, other values}. Element 4 is "!"
// (the whole criterion negated) or an array of {from, to[, exact]} pairs of further values.
// Texts: a leading "*" (with more after it) asks "contains", ";" separates alternatives.
//
// A test block holds the typed values of its criterion as constants: nothing the user typed is
// ever made into text to compile. Texts compare as the system compares them everywhere (exact
// off: "=" is a prefix test), whatever SET EXACT says when the block runs.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The row is set: element 1 or 2 not empty, or element 4 not empty.
bool FELTKELL(const rt::Value& row);
// A list of alternatives: a text with ";" after its first character and something other than
// blanks after the first ";". A text whose ";" is followed by blanks only is cut before it
// (padded back to its length) and is no list.
bool TAGOLOVAN(rt::Value& value);
// The contains-needles of a list of alternatives, each case-folded (H_UPPER).
std::vector<std::string> listNeedles(const std::string& text);
// The test of a list written out, for showing (literals quoted so that no text breaks out).
std::string TOBBFELTGEN(const std::string& text);
// The position of the first ")" of a key, else of the first ",", else of the first "+"; 0.
size_t MUVELETPOS(const std::string& key);
// The current area's field `field` occurs in the key before its first operator position.
bool VANFLDINDEX(int field, const std::string& key);
// Blocks that return field `field` of the current record: its value / its yes-no letter.
rt::Value FLDBLK(int field);
rt::Value LOGFLDBLK(int field);
// "=", "==", ">=" or "<=" for side `side` (1, 2) of row `k` of `rows`.
std::string criterionOperator(int k, int side, const rt::Value& rows);

// The test blocks, one per set row; `valueBlocks` receives a new array of the matching value
// blocks, `seek` (when given) the index range or NIL. The selected area, SET EXACT and the base
// table's order are left as they were. Element 1 of a text row may be cut (TAGOLOVAN).
rt::Value FILTARRGEN(const rt::Value& criteria, const rt::Value& fields, rt::Value& valueBlocks, rt::Value* seek = nullptr);

// Texts compared the way the query compares them (exact off): only the right text's length of
// the left one counts. <0, 0, >0; other types as the runtime orders them.
int queryCompare(const rt::Value& left, const rt::Value& right);

}  // namespace vab
