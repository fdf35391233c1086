// Correction of an article's settlement price in the stored document lines, so that stock values
// worked out later from them use the corrected price.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The dialog: article and new price, the correction run on confirmation, until Esc.
void ELSZARJAV0();
// Rewrites the article's lines with the price (only the incoming supplies when lOnlySupply is
// not empty). Lines in a closed period stay and are counted; a movement's stock value follows
// its new price; a record lock refused stops the run with a message.
void ELSZARJAV1(const rt::Value& article, const rt::Value& price, const rt::Value& lOnlySupply = {});

}  // namespace vab::sales
