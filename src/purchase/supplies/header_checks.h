// The entry checks of the incoming-supply header form beyond a code look-up: the currency and
// rate pair, the delivery date with the provisional number, the warning against one supplier
// document recorded twice, and the undo guard of a numeric field. They work on the form's
// PRIVATE aGet (2 number, 3 supplier's document, 4 delivery date, 5 supplier, 6 currency,
// 7 rate, 8 due date).
#pragma once

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// WHEN of the rate, first part: a forint supply gets rate 1 and skips the field (false).
bool DSZELL();
// WHEN of the rate, second part: an empty rate of a foreign supply is proposed for the delivery
// date (the buying rate for a credit note). Always true.
bool DSZSET();
// The rate VALID: above 0.
bool rateValid();
// SZLASZGEN over the real header table (alias BSZFEJ) also while the form works on the work
// copy; only mode 1 numbers. Always true.
bool SZLASZGENB(const rt::Value& nJel, const rt::Value& aGet, const rt::Value& nElem, const rt::Value& nField,
                const rt::Value& dDate, const rt::Value& x6 = {}, const rt::Value& x7 = {}, const rt::Value& nRow = {},
                const rt::Value& nCol = {}, const rt::Value& lReserve = {});
// Shows aGet[2] in the form's first display-only entry in mode 1. Always true.
bool BSZSZAMIR(const rt::Value& aGet, const rt::Value& nJel);
// VALID of the supplier's document number: a new supply whose supplier already has a document
// of that number asks whether to go on; the work area `nSzlafej` is the real header table.
bool VOLTBSZ(const rt::Value& nJel, const rt::Value& nSzlafej);
// In mode 2 puts back a numeric entry the clerk changed. Always true.
bool NEMVALT(const rt::Value& nJel);
// VALID of the delivery date: not more than 600 days back; a new supply's number read again
// for its year and shown; not in a closed period.
bool deliveryDateValid(int nJel);
// VALID of the due date: not before the delivery date.
bool dueDateValid();

}  // namespace vab::purchase::supplies
