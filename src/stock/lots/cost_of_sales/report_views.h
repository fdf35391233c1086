// The last stage of the cost-of-sales report: the error list closed and offered, the totals
// browse with its margin columns, totals line and keys.
#pragma once

#include "platform/rt/value.h"
#include "stock/lots/cost_of_sales/report.h"

namespace vab::stock::cos {

// Shows the filled work tables; returns when the browse is left. The caller removes the tables.
void showReport(ReportRun& run);

namespace views_detail {
// The computed columns of one totals row: W5 quantity sold, W6 its cost, W7 the sales value,
// W9 the grouping key; `exact` picks the cumulative-margin rule of exact settlement prices.
double unitPrice(double w5, double w7);
double cumulativeMargin(bool exact, double w6, double w7, const std::string& w9);
double marginPerUnit(double w5, double w6, double w7);
double marginPercent(double w6, double w7);
}  // namespace views_detail

}  // namespace vab::stock::cos
