// The settlement prices of the stock records carried into the document lines of their article
// and warehouse.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// SUTUEARSET(): every stock record in turn; the number of lines written.
int SUTUEARSET();
// SUTU_EARSET(warehouse, article, {price 1, price 2, price 3}): the lines of one stock record; the
// number of lines written. `closedUntil`: lines dated on or before it keep their prices.
int SUTU_EARSET(const rt::Value& warehouse, const rt::Value& article, const rt::Value& prices, const rt::Value& closedUntil = {});
// The last day of the latest journal period, empty without journal periods.
rt::Date lastClosedDay();

}  // namespace vab::stock
