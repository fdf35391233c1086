// The sort-order caption, the sort-order button and the seek field below a browse: brought in
// line with the browse's current order, the seek field prepared for the order's key, and an
// order's search dialog run with the browse positioned on its answer.
#pragma once

#include <string>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace vab::browse {

// A title as a one-line caption: "-;" dropped, ";" turned into a blank.
std::string captionText(const std::string& title);

// RENDNEVSET: shows the caption or the button of the current order and prepares the seek field;
// answers the order's starting search text (SEEKFELTOLT's answer), 0 in record-number order, NIL
// when none of the named work-table orders is current.
rt::Value RENDNEVSET(const rt::Value& browseData);
// SEEKFELTOLT: the seek field's length from the current key (taken from the work table when the
// browse reads through one); answers "" for a text or date key, 0 for a number, else NIL (the
// field's text then stays). `type` receives the key's type letter ("U" when the key cannot be
// had).
rt::Value SEEKFELTOLT(const rt::Value& browseData, std::string* type = nullptr);
// SEEKMAKROERROR: a key that cannot be evaluated ends the seek-field set-up quietly: nothing is
// shown, the fault goes to the error log (the task's tables stay open: the browse goes on).
[[noreturn]] void SEEKMAKROERROR(const rt::ErrorInfo& e);
// ADATKERES: runs an order's search block and, when its answer {value, ...} is found, shows the
// value in the seek field and redraws the browse; otherwise the record stays.
void ADATKERES(const rt::Value& browseData, const rt::Value& searchBlock);
// ADATKERESBLK: the block {|| ADATKERES(browseData, searchBlock)}.
rt::Value ADATKERESBLK(const rt::Value& browseData, const rt::Value& searchBlock);

}  // namespace vab::browse
