// What the installations change in the order and offer header form: field lists replaced or
// extended, values split before the form and joined again at save, hot keys with their key
// help, and the writes a save adds. The header form calls these at fixed points of its own
// building and saving; each works on the form's PRIVATE aGet and on the arrays it is handed
// (changed in place), and reads the form's nJellAr by name where a customer check needs it.
//
// The order of the calls (RENDFKARB):
//   after the standard list with RFENG / RFELADO   RFVNEVVALT(aFieldVez)
//   after the optional fields (currency, agent,    RFVMEZOK(aFieldVez, aPos, nJel, lAj, @lHiDatum)
//   offer number), before the display-only number  (unless RIGEP the form then appends the number)
//   after AGETGEN, before the positions            RFVELO(nJel, lAj)
//   after SAVSETK, before AGETINP                  RFVGOMB(nJel, lAj) -> key help to append
//   the form window before it opens                RFVABLAK(aAblak)
//   before AGETFELD of an accepted form            RFVIR(1, nJel)
//   after AGETFELD, on the locked header record    RFVIR(2, nJel)
//   after the item entry of a saved header         RFVUTAN(nJelAtStart, number)
//   whether F4 asked to repeat the previous order  RFVISMETEL()
#pragma once

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::sales::orders {

// The firm-name variant: the transport mode may stay empty and the terms entry goes.
void RFVNEVVALT(const rt::Value& fields);
// The list variants in their order; `hiDatum` (field 8 carries the number's year) may be
// turned off. Positions a variant fixes are put into `positions` (grown to the list).
void RFVMEZOK(const rt::Value& fields, const rt::Value& positions, int nJel, bool lAj, bool& hiDatum);
// The values the variants split or default before the form.
void RFVELO(int nJel, bool lAj);
// Sets the variants' hot keys; the key help to append to the title ("" when none).
std::string RFVGOMB(int nJel, bool lAj);
// The form window as the variant wants it (wider under one installation), changed in place.
void RFVABLAK(const rt::Value& window);
// The variants' part of a save: stage 1 joins values in aGet before the field write, stage 2
// writes on the header record the form holds locked.
void RFVIR(int stage, int nJel);
// After the item entry of a saved header.
void RFVUTAN(int nJelAtStart, const rt::Value& number);
// F4 of a new order asked to repeat the customer's previous order.
bool RFVISMETEL();
// What the header form asks it through: RFVISMETEL, or a stand-in.
rt::Seam<bool()>& repeatAsked();
// The delivery-address fields of the installation that keeps them (NIL without).
rt::Value RFVCIMMEZOK();

namespace header_variants_detail {
void reset();
}  // namespace header_variants_detail

}  // namespace vab::sales::orders
