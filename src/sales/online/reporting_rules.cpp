#include "sales/online/reporting_rules.h"

#include <array>
#include <cmath>

#include "platform/rt/strings.h"

namespace vab::sales::online {

namespace {

// Oldest first. From 2018 the invoices of at least 100 000 forints of VAT to domestic firms;
// from 2020.07.01 every invoice to a domestic firm, whatever its amount; from 2021.01.04 every
// invoice, to private persons and foreign buyers too.
const std::array<ReportingRule, 3>& rules() {
  static const std::array<ReportingRule, 3> r{{
      {rt::Date::fromYmd(2018, 1, 1), 2017, 470000, 100000, true, false},
      {rt::Date::fromYmd(2020, 7, 1), 0, 0, 0, true, false},
      {rt::Date::fromYmd(2021, 1, 4), 0, 0, 0, false, true},
  }};
  return r;
}

}  // namespace

const ReportingRule& reportingRuleAt(const rt::Date& invoiceDate) {
  const auto& r = rules();
  const ReportingRule* in = &r.front();
  for (const auto& rule : r)
    if (!invoiceDate.empty() && rule.from <= invoiceDate) in = &rule;
  return *in;
}

bool vatDueForReporting(const ReportingRule& rule, const rt::Date& performanceDate, double total, bool domestic,
                        const std::function<double()>& vat) {
  if (rule.minPerformanceYear > 0 && (performanceDate.empty() || performanceDate.year() < rule.minPerformanceYear)) return false;
  if (rule.minTotal > 0 && total < rule.minTotal) return false;
  if (rule.domesticOnly && !domestic) return false;
  return rule.minVat <= 0 || std::fabs(vat()) >= rule.minVat;
}

bool privatePayer(std::string_view taxNumber) {
  const std::string_view t = rt::alltrim(taxNumber);
  return t.empty() || t.front() == '8';
}

bool payerReported(const ReportingRule& rule, bool domestic, std::string_view taxNumber) {
  if (rule.domesticOnly && !domestic) return false;
  return rule.privatePersons || !privatePayer(taxNumber);
}

}  // namespace vab::sales::online
