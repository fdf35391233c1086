// Euro rates of a day for the lists of own late payments, the built-in rates of 2015 and 2016, and
// a partner's bank amounts that no invoice link has taken up. Registered under their names.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// ARF2015(d): the built-in forint rate of one euro for the day; 1 for a day the table lacks.
double ARF2015(rt::Date d);
// BSZKDEV(d, @dRateDay): the forint rate of one euro for the day, moved off special rest days and
// weekends (SPECUNNEP/SPECMUNKANAP, SPECSZOMBAT); from the rate tables in use (a bank rate of
// "MNB  " only for the very day), else the built-in rate; 0 when neither has the day. `rateDay`
// receives the moved day. Within a list run that keeps the PRIVATE `lArfNincs`, the rate query's
// no-data message and entry come once: the first such answer sets it true, later calls stay quiet.
double BSZKDEV(rt::Date d, rt::Date* rateDay = nullptr);
// SLKIEGARF(nWork, @dRateDay, lSum): the rate of the screen-list row (its first field: key ending
// in the due date yyyymmdd); on a subtotal row the running sum (lSum) or 0. With lSum each key is
// added to the PRIVATE `nOsszeg` once, in key order.
double SLKIEGARF(const rt::Value& work, rt::Date* rateDay, const rt::Value& sum);
// BIPIVOBANK(nPartner, dLast): the partner's bank amounts up to dLast (statement date, else the
// document's date) less their invoice links, signed by direction, in forints; bank costs
// ("bankkölts" in the remark) and deleted documents left out. NIL when the partner has no bank
// document at all.
rt::Value BIPIVOBANK(const rt::Value& partner, const rt::Value& last);

}  // namespace vab::finance::debtors
