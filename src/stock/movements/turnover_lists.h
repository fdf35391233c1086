// The other-movement turnover list of a warehouse and/or article, and the no-data message of
// the turnover lists.
#pragma once

#include <string>
#include <utility>

#include "platform/rt/value.h"

namespace vab::stock {

// FORGCR_LST(warehouse, article, date range, direction): "-" the movements leaving the
// warehouse, anything else those arriving.
void FORGCR_LST(const rt::Value& warehouse, const rt::Value& article, const rt::Value& range, const rt::Value& direction);
// The turnover list menu of a site and/or article; the lists it starts get the site, the
// article and the condition unchanged.
void FORGLISTA(const rt::Value& site, const rt::Value& article, const rt::Value& condition);
// The box columns of a menu title: {left, right}, the title cut to 70 characters first.
std::pair<double, double> boxColumns(const std::string& title);
// The site list: Enter the site's stock list, F4 its turnover list menu.
void TPH_LST();
// The no-data message of kind 1 to 7 (incoming supply, sale, other goods traffic, orders, offers).
void NINCSADAT(const rt::Value& kind);

}  // namespace vab::stock
