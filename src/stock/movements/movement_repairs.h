// Upkeep of the movement numbering and codes: the running number of a record, the repair of
// movement numbers and of movement codes, an on-screen total, and the partner-stock
// placeholders of the article picker.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

bool FSORSZGEN();
// Asks first; gives the empty and duplicate movement numbers new ones above the highest and
// sets the "FORG" counter to the highest number. False when nothing was done.
bool FORGELL();
bool FORGOSSZ(const rt::Value& flag);
void FORGJAV();

}  // namespace vab::stock
