// What the conversions share: their questions and messages (Hungarian only) through the
// message box.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "ui/dialog_words.h"

namespace vab::sales::conv {

// A question with the answer letters "IN"; true when the answer is one of "IYJ".
bool yes(const std::string& text, const std::string& title = {});
using vab::say;
// Told where the installation keeps no delivery notes (their table is optional).
void deliveryNotesNotKept();

// The VAT code of a new invoice line of `article`: the article's own, for a line sold abroad
// " 0" or the article's export code (AAFAE) where the article table has one; then the code in
// force at the PRIVATE dTeljDat (AFAELL2006).
rt::Value lineVatCode(const rt::Value& article, bool abroad);

}  // namespace vab::sales::conv
