// The volume discount and the free gift lines of customer orders: the fixed discount scale, the
// order's gross at list prices, the discount earned by the previous month's orders, the gift
// rules (the gift table when there is one, else the fixed ones), the recomputation of a stored
// order (F7 of the item entry) and the partner discounts written into an order's lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// The discount percent of the volume scale for an order total.
double RKEDVTABL(double total);
// The gross of the order's live lines at list prices (lines given away, discount 100, left
// out); with `pairs` (an array) every live line's {article code, discount} is appended to it.
double FRENDBROSSZ(const rt::Value& number, const rt::Value& pairs = {});
// The scale's discount for the customer's orders of the calendar month before `refDate`.
double RHAVIKEDV(const rt::Value& customer, const rt::Value& refDate);
// The scale's discount for `total` into element 4 of every line whose article takes a volume
// discount (a known article without the no-discount mark).
void RKEDVSZAM(const rt::Value& lines, double total);
// The gift lines due for the lines and the total, appended to `lines`: {code, 1, price I, 100}.
void RAJANDEK(const rt::Value& lines, double total);
// A stored order's discounts and gifts recomputed: the larger scale discount (25 for a customer
// reference beginning with "D") into its discounted lines, the missing gift lines appended.
void RKEDVSZAMR(const rt::Value& number, const rt::Value& customer, const rt::Value& date, const rt::Value& reference);
// The customer's partner discount into each line without a discount, from the order's first
// line (record `firstRecord`) on; an empty record number does nothing.
void PKEDVGEN(const rt::Value& firstRecord);

// The descriptor `ajandek` of the gift table, made from its catalogue layout when missing.
void describeGiftTable();

namespace discounts_detail {
// Forgets the gift rules read in this run (tests start each case from an unread table).
void resetGiftRules();
}  // namespace discounts_detail

}  // namespace vab::sales::order_intake
