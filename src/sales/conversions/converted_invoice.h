// What an invoice made from other documents needs beyond its lines: its due date, the move of
// the supply-lot links from the delivery-note lines to the invoice lines, and the gross value of
// a line that expressions may ask for by name.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SFIZHATSZAM(dDate, cMode): the due date from the performance date and the payment mode: bank
// days over working days and the exceptional days for a banking mode, else calendar days; the
// SUTU installation's "AGR" modes fall on the 10th of the third month. The work area stays.
rt::Date SFIZHATSZAM(rt::Date date, const rt::Value& mode);

// EGZARADMIN(xNotes, aLines, cInvoice): every "I" link of a collected line (element 1 the note,
// element 2 its line; its position the invoice line) moves to the invoice line. A link is
// appended on the invoice line before the note's link, held locked, is deleted, so that a stop
// in between leaves the link on one of the two and a second run finishes it without doubling.
// The work area and the link table's order and record stay as they were.
void EGZARADMIN(const rt::Value& notes, const rt::Value& lines, const rt::Value& invoice);

// BRUTTO_SZ(nQty, nPrice, nDiscount, nHeadDiscount): the gross value of a line; the VAT code is
// AAFA of the current article record.
double BRUTTO_SZ(double qty, double price, double discount, double headDiscount);

}  // namespace vab::sales
