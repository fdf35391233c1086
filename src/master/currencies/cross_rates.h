// Today's cross rate between two currencies over the banks, and the rate of an exact bank,
// currency and day, from the bank-rate table ARF (rate model 2). Reached by name from texts
// compiled at run time.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::currencies {

// Units of `currency2` worth one unit of `currency1` by today's middle rates or dollar values:
// the bank given first, then the banks of the bank code table in record order; 0 when none
// gives it.
double KEARF(const rt::Value& currency1, const rt::Value& currency2, const rt::Value& bank);
// {unit, middle rate, dollar value} of a currency at a bank from its latest record dated today
// or before (a rate dated after today is never taken); {0, 0, 0} when there is none. ARF is the
// current table.
rt::Value ARFKERES(const rt::Value& bank, const rt::Value& currency);
// The next bank: the one given on the first call (position NIL), then column 1 of the bank code
// table's records in record order; "" after the last one.
rt::Value VBANKGET(const rt::Value& bank, rt::Value& position);
// AREARF of the record of exactly that bank, currency and day, per one unit; 0 without one.
double ARFVAN(const rt::Value& bank, const rt::Value& currency, const rt::Value& date);

}  // namespace vab::currencies
