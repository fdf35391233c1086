// The middle of the cost-of-sales report: the sales lines of the period read article by article
// into the two work tables, the articles bought but not sold added, and the grouping key set.
#pragma once

#include "stock/lots/cost_of_sales/report.h"

namespace vab::stock::cos {

// Fills the run's open work tables. Leaves the totals table selected in its grouping order at
// its top and the sales-line table closed.
void collectSales(ReportRun& run);

}  // namespace vab::stock::cos
