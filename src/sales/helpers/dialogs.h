// Small shared dialogs of the document modules: a date or a period asked before a list or job
// runs, and the notice of a partner's open offers or orders.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// DATBEKER(dDefault, cTitle, lRange): the date, or {from, to} in range mode; NIL on Esc. The
// date (in range mode the end) must be filled in to accept; the start may stay empty.
rt::Value DATBEKER(const rt::Value& dDefault = {}, const rt::Value& cTitle = {}, const rt::Value& lRange = {});
// Writes whether the partner has open offers (orders) at row 4, column 55 of the current window.
void AJVANKIIR(const rt::Value& aList);
void RENDVANKIIR(const rt::Value& aList);

}  // namespace vab::sales
