// The partners without turnover in a period: no invoice and no pending delivery note of theirs
// whose value counts.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// The report: period, county, agent and town asked, the partners listed; Enter opens a
// partner's form for viewing. One pass.
void NULLAFORG();

// "2" when the partner's turnover in the period is above 0.1, else "1": the absolute values of
// its invoices (work area `invoiceArea`) and its delivery notes of status below 8 (work area
// `deliveryArea`) dated in the period, both areas in customer-code order. `period` is {from, to}:
// no from date takes every date, a from date alone that very day. The current work area is the
// same after the call.
std::string VOLTFORG(const rt::Value& partner, const rt::Value& period, int invoiceArea, int deliveryArea);

}  // namespace vab::evaluations
