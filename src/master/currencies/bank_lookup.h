// The bank-rate lookup of rate model 2: the rate of one currency at one bank for one day, of a
// kind, optionally as a cross rate to another base currency; when the day has none, the last
// known one, with the question whether to supply it.
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

// Rate kinds: "V" buy, "E" sell, "K" middle, "U" dollar value, "O" {buy, sell, dollar} (default);
// each per one unit. Arguments: currency, bank (the bank of "MNBARF.TXT" replaces it when that
// file exists), date, kind, ask when the day is missing, pair form ({rate, date} after a
// search), entry allowed (DEVFELV1 may open), base currency ("HUF"), out date (the date of the
// rate returned). Nothing dated after the asked date is ever taken.
rt::Value ARFVISZFL(const rt::Value& currency, const rt::Value& bank, const rt::Value& date,
                    const rt::Value& kind = {}, const rt::Value& ask = {}, const rt::Value& pair = {},
                    const rt::Value& entryAllowed = {}, const rt::Value& base = {}, rt::Value* outDate = nullptr);

namespace currencies_detail {
// Forgets the default bank read from "MNBARF.TXT" (read again on the next lookup).
void resetLookupForTests();
}  // namespace currencies_detail

}  // namespace vab::currencies
