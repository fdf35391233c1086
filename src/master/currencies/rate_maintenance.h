// Exchange-rate maintenance from the menu (DEVKARB1): the date of the rates, under the bank-rate
// model also the bank, asked in a small window; then the entry or the list of the rate model,
// and back to the window for the next day. VANARF: whether DEVIZA holds rates of a day.
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

// nKod NIL: the rates of the day are entered; any other value: they are listed.
void DEVKARB1(const rt::Value& nKod = {});
// Rate model 1 and a (not deleted) DEVIZA record of exactly that date.
bool VANARF(const rt::Value& date);
// The date the window proposes: yesterday, or the Friday before when that is a weekend day.
rt::Date proposedRateDate(rt::Date today);

}  // namespace vab::currencies
