// The discount report: invoices chosen by criteria with their net value before discounts, their
// net value after the line and header discounts and the discount between the two, with totals.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// ELADKIM: criteria window, sort dialog, query into a work table, one browse.
void ELADKIM();

// SZLAOSSZSP(number, kind): of the invoice (of the delivery note, when the current work area's
// alias begins with "SZAL") with that number, kind 1 the net value after the discounts, any other
// kind the nominal net value, rounded to N_KEREK decimals; 0 for a number without a header. The
// last document's two sums are kept for the window, so the columns of one row read its lines once;
// the caller's work area, order and record stay as they were.
double SZLAOSSZSP(const std::string& number, int kind);

// Forgets the kept sums of this window (each report run starts fresh).
void forgetDocumentSums();

// The nominal net value of the current invoice line: NETAR_K's number where it gives one, else
// quantity times unit price rounded as the line's net value.
double nominalLineNet();

}  // namespace vab::evaluations
