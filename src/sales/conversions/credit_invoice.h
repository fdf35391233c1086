// The quantity credit (storno) of an issued invoice: the list of invoices to credit, and the
// credit invoice itself, which repeats the credited invoice with its quantities negated, is
// marked "Jóváírás" and names the credited invoice in its note, and brings the goods back into
// stock. The credited invoice is not changed. The credit is written as one unit under a journal
// in the data directory: a write refused on the way takes back what was written, a stopped run
// is finished at the next start, and the check that the invoice has no credit yet is made
// again just before the header goes in, under the header table's lock, so two stations never
// credit one invoice twice.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZAMLALST1(): the invoices, the credited ones marked "! Jóváírt !"; Enter credits the
// highlighted one, F4 shows it.
void SZAMLALST1();

// SZAMLASTORNO(): the credit invoice of the current szlafej record.
void SZAMLASTORNO();

// The note a credit invoice carries: it names the credited invoice.
std::string stornoNote(const rt::Value& credited);

}  // namespace vab::sales
