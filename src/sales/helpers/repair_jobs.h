// One-off maintenance jobs over whole tables: document numbers to four-digit years, stock
// keeping off for every article, and the counter table cleared except the partner counter.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// One document number with a four-digit year, of the type given.
rt::Value AZKIJAV(const rt::Value& xNumber);
// The jobs; each asks first, naming what it changes.
void Y2KJAV();
void AGKMSET();
void ALLSET();

}  // namespace vab::sales
