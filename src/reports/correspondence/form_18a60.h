// The recapitulative statement of intra-Community supplies and acquisitions as a file for the
// tax authority's form-filling program: sheets B and D of the supplies, C and E of the
// acquisitions, 24 rows a page with the page's total.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::reports {

// NY1860AXML(supplies, acquisitions, period, monthly): the file's text, written to "1860.TXT" in
// the data directory. The row lists come back with their amounts in thousands and the rows under
// one thousand forints (negative ones too) removed; removed rows and a failed write are told.
std::string NY1860AXML(const rt::Value& supplies, const rt::Value& acquisitions, double period, bool monthly);

// The period's first and last day as yyyymmdd (quarterly: yyyyq; monthly: yyyymm).
void periodDays(double period, bool monthly, std::string& first, std::string& last);

}  // namespace vab::reports
