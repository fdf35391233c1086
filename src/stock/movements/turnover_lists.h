// The other-movement turnover list of a warehouse and/or article, and the no-data message of
// the turnover lists.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// FORGCR_LST(warehouse, article, date range, direction): "-" the movements leaving the
// warehouse, anything else those arriving.
void FORGCR_LST(const rt::Value& warehouse, const rt::Value& article, const rt::Value& range, const rt::Value& direction);
// The no-data message of kind 1 to 7 (incoming supply, sale, other goods traffic, orders, offers).
void NINCSADAT(const rt::Value& kind);

}  // namespace vab::stock
