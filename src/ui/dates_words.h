// Dates in words: month and weekday names in the three interface languages and the long
// Hungarian-style date. The names follow the program's language (R_Nyelv), never the system's: the
// Hungarian ones come from Hungarian regional settings (the default QLocale) when those spell
// them otherwise than the built-in ones; the tables are made at the first call.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Month: a date or 1..12; capital: upper-case first letter (Hungarian only); language: 1..3,
// the current one when not a number.
std::string MCMONTH(const rt::Value& month, const rt::Value& capital = {}, const rt::Value& language = {});
// Day 1 (Sunday) .. 7 (Saturday).
std::string RNAPNEV(int day, const rt::Value& language = {});
// "2019. január 5." (the year as the default number conversion gives it, leading blanks kept).
std::string MDAT(const rt::Date& date);

// Makes the next call build the tables again from the regional settings (tests).
void resetDateNames();

}  // namespace vab
