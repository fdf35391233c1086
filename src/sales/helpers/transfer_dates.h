// The date up to which the transfers to the head office close the documents, and the
// year-month helpers of the lists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The closing date of the transfers (the last transfer's date, or its last invoice's delivery
// date when later), a day less except in the FEMIR installation; worked out once per run.
rt::Date UTBIZDAT();
// The year-month text of a date ("yyyy.mm").
std::string TELJEVHO(const rt::Value& dDate);
// The picture of year-month columns.
std::string TELJEVHOP();

namespace transfer_dates_detail {
void reset();
}  // namespace transfer_dates_detail

}  // namespace vab::sales
