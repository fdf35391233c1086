// Delivery notes kept among the invoices (status 1 in the invoice header table) made into
// invoices in place: the list of them, and the form that completes the picked one with the data
// an invoice needs. The note keeps its number, lines and stock postings; only its header
// changes, under its record lock, and its status becomes 2 when the form is saved.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZAMLAZ(): the list of the delivery notes awaiting invoicing; Enter completes one.
void SZAMLAZ();

// SZAMLAKESZ(cNumber): completes the current szlafej record (the list stands on it) into an
// invoice.
void SZAMLAKESZ(const rt::Value& number);

}  // namespace vab::sales
