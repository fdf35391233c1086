// Which invoices the online invoice reporting takes, by the rule in force on the invoice date.
// The rules are dated entries: a new rule of the tax authority is one more entry, from its first
// day. The rule in force decides whether an invoice's VAT is due for reporting (performance
// year, invoice total and VAT content, all inclusive) and which payers are reported.
#pragma once

#include <functional>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales::online {

struct ReportingRule {
  rt::Date from;               // the first invoice date the rule applies to
  int minPerformanceYear = 0;  // the performance date's year, at least
  double minTotal = 0;         // the invoice total (in forints), at least
  double minVat = 0;           // the absolute VAT content (in forints), at least
  bool domesticOnly = true;    // only domestic payers are reported
  bool privatePersons = false; // payers without a tax number, or with a personal one, are reported too
};

// The rule in force on `invoiceDate`; dates before the first entry fall under the first one.
const ReportingRule& reportingRuleAt(const rt::Date& invoiceDate);

// The invoice's VAT is due for reporting under `rule`. `vat` gives the VAT content; it is asked
// only when every other condition holds (it sums the invoice's lines).
bool vatDueForReporting(const ReportingRule& rule, const rt::Date& performanceDate, double total, bool domestic,
                        const std::function<double()>& vat);

// The payer is a private person: no tax number, or a personal tax identifier (it begins with "8").
bool privatePayer(std::string_view taxNumber);

// The payer's invoices go through the online check before an official print under `rule`.
bool payerReported(const ReportingRule& rule, bool domestic, std::string_view taxNumber);

}  // namespace vab::sales::online
