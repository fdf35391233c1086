// The statement of the incoming supplies: the supply headers that match the criteria in a browse
// with the supplier's short name and each supply's net value in forints and in its currency,
// storno supplies in their own colour, a supply opened for viewing with Enter; the criteria
// window comes back after each browse until it is left empty. SZALLSTATUSIS is the delivery-note
// status feature of the uninvoiced-delivery reports.
#pragma once

#include "platform/rt/value.h"

namespace vab::evaluations {

// The criteria window: {criteria (empty after Esc), criteria fields, title, criteria text}; the
// window stays open.
rt::Value BSZ_KIMF2();
void BSZ_KIMF();

// The current supply header's net value: quantity × unit price of its lines that are not
// deleted, each line rounded (whole forints at rate 1, else 2 decimals), in forints by the
// header's rate unless `inCurrency`; the sum at 2 decimals.
double BSZNETTO(bool inCurrency = false);

// "SZALSTAT.TXT" found on the path, asked once a run.
bool SZALLSTATUSIS();

namespace detail {
void forgetDeliveryStatus();  // tests
}  // namespace detail

}  // namespace vab::evaluations
