// The arithmetic of one incoming-supply item: the computed entries of the item form (the line's
// net, VAT and gross, the value at settlement price, the unit price in forints, and the supply's
// running totals with the change being typed already in them), the item's value as text for
// browse columns, the VAT of a value, the discounted unit price, and the quantity checks of a
// credit note.
//
// TESZAM is this module's own: the registered name belongs to the customer orders, and the
// invoice lines and the supplier orders keep routines of that name too. The item form reaches
// it through this header; what it remembers (the line taken up, the supply's stored totals)
// belongs to the task that runs the entry.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// Re-evaluates the computed entries `first`..`last` of TBFldVez (all by default) into aGet and
// onto their display controls. Always true.
bool BSTETSZAM(const rt::Value& first = {}, const rt::Value& last = {});

// TESZAM(mode, supply number, kind, multiplier, picture): one computed entry of the item form.
// Mode 0 forgets the line taken up and the stored totals and answers .T.; modes below 3 add the
// change of the line to the running totals. Kinds (exact): "N", "A", "B", "E", "F" of the
// line, "SN", "SA", "SB" of the supply. The multiplier is 0 or empty in a domestic supply.
rt::Value TESZAM(const rt::Value& nJel, const rt::Value& number = {}, const rt::Value& kind = {},
                 const rt::Value& multiplier = {}, const rt::Value& picture = {});

// The value of the current item record, quantity x unit price x multiplier, as a 12-wide text
// with 2 decimals; rounded to the domestic line decimals when the multiplier is 1 and the
// foreign flag is not set, else to the foreign ones. Writes nothing: it runs in column blocks.
std::string ERTSZAM(const rt::Value& nJel, const rt::Value& multiplier, const rt::Value& foreign = {});
// Quantity x unit price of the current item record in the supply's currency, rounded to the
// domestic line decimals when the multiplier is empty or 1, else to the foreign ones.
double BERTSZAM1(const rt::Value& multiplier);
// The VAT of a value at the rate of the current item's article, valid at the completion date,
// in whole forints.
double BTAFA(const rt::Value& value);
// The unit price of the current item record after its discount (BARENGEDM, where the table has
// it), not rounded.
double BKEDVEAR();
// A quantity other than 0 and not negative, except on a credit note.
bool ME2ELL(const rt::Value& quantity);
// A quantity returned on a credit note must be in stock at the site (the form's quantity
// negative); any other quantity passes without a check.
bool VANARUGB(const rt::Value& site);
// The same with the item's own warehouse, the form value at `position`.
bool VANARUGBR(const rt::Value& position);

namespace item_values_detail {
// Forgets the current task's computation state, the document number too (tests).
void forget();
}  // namespace item_values_detail

}  // namespace vab::purchase::supplies
