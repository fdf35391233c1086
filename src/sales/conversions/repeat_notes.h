// Delivery notes of an earlier day issued again for a new day: the clerk picks the day and the
// new date, unmarks the notes not to repeat, and each marked note is copied into a new note
// with a new number, the new dates, its lines repriced downwards from the payer's partner
// prices and its stock posted. Each copy is written as one unit (header, lines, value), so a
// copy cut short is finished at the next start. The source notes stay as they are.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZALLISM(): the menu function.
void SZALLISM();
// SZMEGT(cNumber): the delivery note in the header editor, for viewing.
void SZMEGT(const rt::Value& number);
// SZALLTOSZALL(cNumber, dDate): copies the note into a new one for the date; the delivery-note
// header table is the current work area, on order 1. Nothing happens when the note is not found
// or has no line with a positive quantity. False only when the copy's writing stopped part way
// (a refused append or lock): what is written stays and is finished at the next start.
bool SZALLTOSZALL(const rt::Value& number, const rt::Value& date);

}  // namespace vab::sales
