// The period of a continuous supply read from an invoice's free texts: a month name, a month or
// quarter with its keyword, a half-year, or a range of dates.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tax::exports {

// FOLYTELJIDOSZ: fills the caller's private nHonap (month), nNegyedEv (quarter), dFTKezdDat and
// dFTVegDat (a range with Roman-numeral months), and `start`/`end` (a half-year or a range of
// dates), each only while it exists and is empty; the first text that yields a value wins.
void FOLYTELJIDOSZ(const std::string& text, rt::Value* start = nullptr, rt::Value* end = nullptr);

// ROMAILEHET: a Roman-numeral month after a year within one of this year; `month` set for a
// single month, the caller's dFTKezdDat/dFTVegDat for a range of more than 27 days.
bool ROMAILEHET(const std::string& text, int& month);

}  // namespace vab::tax::exports
