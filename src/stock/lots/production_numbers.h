// The choice of production numbers when goods of a lot-tracked article leave a warehouse: the
// lots of the article in the warehouse that still hold free quantity are offered in the window
// "Termelési szám választás", the clerk types how much is taken from each, and the chosen lots
// come back as {quantity, production number, lot number} rows.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::lots {

// TERMSZAMGY(article, warehouse, quantity, @choice): true when no choice is needed (an article
// outside the lot-tracked groups, or the form left with Ctrl+C over an earlier choice), else
// whether the new choice holds a lot. `choice` comes in as the line's earlier choice.
bool TERMSZAMGY(const rt::Value& article, const rt::Value& warehouse, const rt::Value& quantity, rt::Value& choice);
// TSZVALASZT(@lots, quantity, earlier): the window over the candidates {lot number, production
// number, free quantity, source date, source text}; `lots` goes out as the chosen rows. The work
// area selected before is selected again.
void TSZVALASZT(rt::Value& lots, const rt::Value& quantity, const rt::Value& earlier);
// TMOSSZELL(quantity, final): over the current table, the sum of field 3 at most the quantity
// (while typing), or within 0.1 of it (final). The record stays where it was.
bool TMOSSZELL(const rt::Value& quantity, const rt::Value& final);

}  // namespace vab::stock::lots
