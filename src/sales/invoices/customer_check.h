// The check of a document header's customer and payer codes: accepts only a partner of the
// partner table and then fills, shows and colours what the partner brings with it.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// VEVOELL(@aGet, @nJellAr, lRendGyujt, lFizetoEll, lRovidFej).
bool VEVOELL(const rt::Value& aGet, rt::Value& nJellAr, bool rendGyujt, bool fizetoEll, const rt::Value& rovidFej);

}  // namespace vab::sales
