// The incoming-supply header form (BSZKARB) and the conductor of one supply: a new supply is
// entered on the task's header work copy and handed to the item entry; a stored one is changed
// (its header only), deleted through the supply store, viewed, or viewed and then corrected in
// its unit prices. BSFFELV enters new supplies one after the other; BSZFMOD opens the header
// list.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZKARB(number, nJel): nJel 1 new, 2 change, 3 delete, 4 view, above 4 view and then the
// unit-price correction. True when the header was saved (1, 2), the supply deleted (3) or
// shown (4 and above).
bool BSZKARB(const rt::Value& number, int nJel);
// BSFFELV(lCreditNote, lGross): new supplies until a header form is left without saving.
void BSFFELV(const rt::Value& lCreditNote = {}, const rt::Value& lGross = {});
// BSZFMOD(nMode): the header list, whose Enter opens BSZKARB in that mode.
void BSZFMOD(const rt::Value& nMode);
// BSZ_WMG(cCode): a text of the incoming-supply screens in the current language, "" for an
// unknown code.
std::string BSZ_WMG(const std::string& cCode);

// The form's field list for a mode over the header table open in `area`: each entry
// {field, WHEN, VALID, picture, text beside, default, display-only}, and its positions (the
// number last, on the first entry's row at column 48).
struct HeaderFields {
  rt::Value list;
  rt::Value positions;
  int rowOffset = 0;
};
HeaderFields buildHeaderFields(int nJel, int area);

}  // namespace vab::purchase::supplies
