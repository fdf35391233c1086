// The text writer of the tax XML documents: opening and closing tags and one-line data elements
// with a running indentation, dates and amounts as these documents write them, the last day of a
// month, and the edition switches the tax modules test. Nothing here writes a file.
//
// The indentation level belongs to the task that builds the document, so the background report
// and an export started from the menu never move each other's level. It starts unset; an opening
// tag sets an unset level to 1 first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::tax {

// Sets the current task's level; nothing (std::nullopt) makes it unset.
void SETALSEGM(std::optional<int> level);
// The current task's level, unset or a number.
std::optional<int> writerLevel();

// Level blanks, "<name>", CR LF; then the level goes up by one.
std::string XMLSZNYIT(std::string_view name);
// Level − 1 blanks (none at level 1 or below), "</name>", CR LF unless `noLineEnd`; then the
// level goes down by one.
std::string XMLSZZAR(std::string_view name, bool noLineEnd = false);
// Level + 1 blanks, "<name>value</name>", CR LF, the value without its outer blanks and made
// safe by xmlContent; "" when the value is empty or blank (empty elements are never written).
// The level stays.
std::string XMLSZADAT(std::string_view name, std::string_view value);

// The one place every element's content of the tax XML files passes last: well-formed UTF-8
// (bytes read raw from a file are code page 852), no character that XML cannot hold, and every
// "<", ">" and every "&" that begins no entity reference written as an entity reference. Texts
// converted by RTRIMW or TO_WIN2 already come through unchanged; a code, a number or an outside
// text that was not can never break the file.
std::string xmlContent(std::string_view value);

// "yyyy-mm-dd"; "" for the empty date (so that XMLSZADAT writes nothing).
std::string DTOX(rt::Date date);
// The number rounded to `decimals` in a field of `width` (0 gives 12), without leading blanks and
// without a point when every decimal is 0: 1234.5 → "1234.50", 100 → "100", 7.6 → "8". A number
// wider than the field is written whole, never as stars.
std::string LSTRX(double value, int width = 12, int decimals = 0);
// The last day of the date's month (28 to 31); 0 for the empty date.
int HOVEGNAP(rt::Date date);

// True in the forwarding edition (the program code begins with "FURO" or "KP"); the code is read
// once per run and handed back through `programCode` when given.
bool LFURO(std::string* programCode = nullptr);
// True when the head-office hook KOZPONT exists and answers true.
bool LKOZPONT();

namespace detail {
// Forgets the edition read by LFURO (tests).
void resetEditionSwitch();
}  // namespace detail

}  // namespace vab::tax
