// Which sales invoice must be reported to the online invoice service, and the small operations
// built on that rule: the clerk's single send from the invoice list (F2), the queueing of one
// invoice again from the processing screens, and whether a corrective or storno invoice refers
// to a reported one. The send itself is ONLSZLAKULD's (called by name).
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"
#include "tax/online/print_hooks.h"

namespace vab::tax {

// OSSZLAKULDENDO on the current SZLAFEJ record: the answer of the rule in force on the invoice
// date and what it found. `payer` stays empty for an invoice dated before the start of the duty
// (nothing looked up); `gross` and `vat` stay 0 unless the invoice is a candidate (a payer the
// rule reports, the total at least the rule's threshold where it has one).
struct ReportCheck {
  bool due = false;
  double gross = 0, vat = 0;
  bool domestic = true;
  std::optional<PayerTaxData> payer;
};
ReportCheck OSSZLAKULDENDO();

// OSSZLALSTKULD: the clerk's send of the current invoice header (the invoice list's F2):
// refused without a message outside an invoice header table, with one in a test installation
// (a data directory whose path holds "PROBA"), for a reported invoice, a payer without a tax
// number, a foreign payer; asked for one below the thresholds; else ONLSZLAKULD(number).
void OSSZLALSTKULD(const std::string& number);

// OSPOTBEJEL: queues the invoice of a processing-screen row (ReportCheckRow, 9 elements) for the
// background task of this station: its last log row (or a new one) gets queue mark 1, today,
// the time and this station's key; "OSPOTLAS.TXT" keeps the earliest previous date queued again.
// Only "Küldendő" rows and "Újraküld." rows without duplicates; the row then reads "Pótbeküld"
// and `browse` is redrawn.
void OSPOTBEJEL(const rt::Value& row, const rt::Value& browse);

// ELOZMBEJEL: the current corrective or storno invoice refers to a reported invoice and was
// performed after 2019.03.31.
bool ELOZMBEJEL();

}  // namespace vab::tax
