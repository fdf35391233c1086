// Promotional prices: net sale prices I to IV of an article that apply for a period in place of
// its own, kept in the optional table SPECAR. The look-up, the maintenance window that enters
// the prices of an article group for one period, its cell check and the read-only list.
#pragma once

#include <cstdint>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"

namespace vab::prices {

// Validity mode: the four prices of the record valid at `date` ({} when none); when one is
// taken, `date` and `end` receive its first and last day. Records are tried in the order they
// were added; a later one replaces the one taken only if it holds the taken one's first day.
rt::Value SPECARVAN(const rt::Value& code, rt::Date& date, rt::Date& end);
// Exact-start mode: the record whose first day is `start` (the last added wins); `recNo`
// receives its record number, or 0.
rt::Value SPECARVAN(const rt::Value& code, rt::Date start, uint32_t& recNo);

// The maintenance window (menu entry).
void SPECARROGZ();
// The cell check of the maintenance browse: the edited price may not be negative.
bool SPECARSET(const rt::Value& firstColumn, const rt::Value& gross);
// The list of every promotional record (menu entry).
void SPECARLST();

// price × (100 + rate) / 100 and back, each to one decimal, as the gross entry mode shows and
// stores them.
double promoGross(double net, double rate);
double promoNet(double gross, double rate);
// The VAT rate of the current article record: the number its VAT code holds, 0 when none.
double articleVatRate();

}  // namespace vab::prices
