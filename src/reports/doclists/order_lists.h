// The selection lists of order lines: customer orders or offers (RENDLEV) and own orders to
// suppliers (SRENDLEV), as a list or a report (their column sets). One pass each: the column
// choice, the criteria on the line, its header and its article, the sort, the query into a work
// table, the browse coloured by delivery, the clean-up.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

struct OrderCriteriaPlan {
  rt::Value fields, specs;
  std::string title;
};

// The criteria of the customer-order (offers: `offers`) or own-order lines as the installation
// and the tables at hand make them.
OrderCriteriaPlan orderCriteriaPlan(bool offers);
OrderCriteriaPlan ownOrderCriteriaPlan();

void RENDLEV(const rt::Value& xMode, const rt::Value& lAj);
void SRENDLEV(const rt::Value& xMode);

}  // namespace vab::doclists
