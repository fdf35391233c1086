// The one exchange-rate query of the system under every rate model, and its form helper that
// fills a rate entry field.
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

// Forints for one unit of `code` on `date` (buy rate when `buy` is true, else sell), 0 when no
// rate is known. Model 0: the dictionary's currency list, trusted only when DEVIZA.DBF was
// written today. Model 1: the latest rate dated on or before `date` (of one date, the last
// added). Model 2: the bank-rate lookup, in its pair form {rate, date of the rate}.
rt::Value DEVARF(const rt::Value& code, const rt::Value& date, const rt::Value& buy = {},
                 const rt::Value& bank = {});
// Fills aGet[ratePos] with the rate (5 decimals) when it is empty, and aGet[bankPos] with the
// bank; a filled rate field is left alone and nothing is asked. Always true.
bool DEVARFSET(const rt::Value& ratePos, const rt::Value& code, const rt::Value& date, const rt::Value& buy,
               const rt::Value& bank = {}, const rt::Value& bankPos = {});

}  // namespace vab::currencies
