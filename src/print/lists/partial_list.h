// The drill-down of a screen list (Enter on a subtotal row): a browse of the listed records that
// carry the row's group value, either through the list's work table, limited by a temporary
// conditional index "WX" + its name in the work directory, or on the listed table itself between
// two key bounds. Everything it changes is put back when the browse closes, and the temporary
// index file is gone.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// RESZBROWS(aDatabase, nWork, aMezok, aSum, aSavKey, bEdit, sCim, nTemp, aBrAblak, aPicture).
void RESZBROWS(const rt::Value& aDatabase, const rt::Value& nWork, const rt::Value& aMezok, const rt::Value& aSum,
               const rt::Value& aSavKey, const rt::Value& bEdit, const rt::Value& sCim, const rt::Value& nTemp,
               const rt::Value& aBrAblak, const rt::Value& aPicture);

// A block that tells whether field nPos of the current record equals xValue. The value is held
// in the block itself (never compiled from text), so no variable and no text of the value can
// change what the condition does.
rt::Value ORDCONDBLK(int nPos, const rt::Value& xValue);

}  // namespace vab
