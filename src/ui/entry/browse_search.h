// Typing in a browse: which keys search, and date keys searched by typing digits only. The
// digits of a date key are typed as yyyymmdd under the long date format ("yyyy.mm.dd") and as
// yymmdd under the short one ("yy.mm.dd").
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::entry {

// True when the key may start or continue an incremental search: a code 1..255 (code page 852)
// whose character is a digit, a letter, or, upper-cased, one of "ÁÉÍÓÖŐÚÜŰ/$#% _.,-@"; and
// Backspace. "-" is refused while MINUSZNEM() holds.
bool ISSEARCHCH(int key);
// True when the variable SMINUSZNEM exists and is not empty (selection browses that use "-" to
// unmark records declare it).
bool MINUSZNEM();

// The key of the area's active order for its current record (its text form, DATATOSTR, when
// `asText`): 0 without an active order, NIL when the order has no key expression. The selected
// area is selected again.
rt::Value INDXTIP(int area, bool asText = false);

// Seeks the typed key (text, number or date) in the browse of `browseData` (its members
// NDBWORK, AINDKEY, CWBFILENEV: the limited list's record numbers, BFILTER, BEOF, BBOF; NROW is
// written) on its work area's active order. True when the browse's record moved; a key not
// found, or found only outside the limited list, leaves it where it was. When the browse shows
// another area than the selected one, the selected area follows to the record number in field 1
// of the browse's record. The selected area is selected again.
bool SEARCH(const rt::Value& key, rt::Object& browseData);

// Length of the current date format text (10 with four-digit years, 8 with two).
int DATFORMLEN();
// The typed date digits with dots inserted for display.
std::string CDATDISP(std::string_view digits);
// Whether a key of the type letter with the current key value is searched as a date.
bool L_DAT(std::string_view type, const rt::Value& keyValue);
// The date to seek for the typed date digits: the first valid date at or after what they begin.
// A year alone gives its 1 January; a lone month digit 0 gives January, 1 October, 2 to 9 the
// next 1 January; a lone day digit its first day in the month, or the next month's first when
// the month has no such day. Empty when the digits are no date at all (none typed, a non-digit,
// too many, or past the last date).
rt::Date DTOCSEARCH(std::string_view digits);

}  // namespace vab::entry
