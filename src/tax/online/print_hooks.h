// The online reporting as invoicing and start-up see it: from which day invoices fall under the
// reporting duty, the thresholds (from the dated rule table the print's gate uses too, so the
// print and the reporting keep one set), and the hooks of the official print that register an
// invoice in the report log and close it there with "Lezárt" for the background task.
//
// The hooks work on the current record of the sales-invoice header table (field 1 the number,
// field 6 the payer, SZMEGJ the note naming the invoice a corrective or storno invoice refers
// to) and leave the caller's work area, record and order as they found them. Every log write
// is one row, appended or locked, committed and unlocked at once.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tax {

// ONLSZLADAT: the first day of the reporting duty, 2018.07.01; 2018.04.01 when "OSZTESZT.TXT"
// stands in the data directory at the first call of the run (kept for the run).
rt::Date ONLSZLADAT();

// OSBRUTTO_LIMIT, OSAFA_LIMIT: the invoice-total and the VAT-content thresholds (inclusive) of
// the rule in force on `on` (empty: today).
double OSBRUTTO_LIMIT(const rt::Date& on = {});
double OSAFA_LIMIT(const rt::Date& on = {});

// ONLSZLAKELL: must the online check run before the official print of the current invoice.
// `over`: the caller found the invoice above the thresholds; then true unless a row of the
// invoice begins with "DONE". Otherwise true only for a corrective or storno invoice whose
// referred invoice the log knows. False without the log.
bool ONLSZLAKELL(bool over);
// ONLSZLABEJEGYZ: the registration row of the current invoice (number, today, time; field 2
// empty), unless the log has a row of it already.
void ONLSZLABEJEGYZ();
// ONLSZLANYOMOK: after the first official print, the current invoice closed in the log: its
// registration row becomes "Lezárt" (field 2 = 1, today, time, station key); without any row
// one is appended for a payer the rule in force on the invoice date reports when the VAT content
// reaches the rule's threshold (from 2020.07.01 there is none) or the invoice corrects or
// cancels one the log knows. The invoice closed now has its invoice data document kept as
// issued, for the report to send. Nothing before the start day of the duty, nothing without
// the log (both settled at the first call of the run).
void ONLSZLANYOMOK();
// ONLSZLAVOLT: the log holds a row of the current invoice.
bool ONLSZLAVOLT();

// What the rules read of the payer: country code, tax number and short name (PayerTaxData).
struct PayerTaxData {
  std::string country, taxNumber, shortName;
};
// The partner of `code` (empty values for an unknown one); the work area is kept.
PayerTaxData payerTaxData(const rt::Value& code);
// A domestic business partner: domestic country code and a tax number not of a private person.
bool domesticBusiness(const PayerTaxData& payer);
// The VAT content of invoice `number` in forints: gross less net total (signed, to the fillér).
double vatContent(const rt::Value& number);
// The invoice a corrective or storno current invoice refers to ("" for an ordinary one).
std::string referredInvoice();
// The log has a row of invoice `number` whose result begins with "DONE".
bool reportedInLog(const std::string& number);

namespace print_hooks_detail {
// Forgets the kept start day and the print hook's active flag (tests only).
void reset();
}  // namespace print_hooks_detail

}  // namespace vab::tax
