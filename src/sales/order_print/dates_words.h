// Dates as the letters write them: Hungarian (year, month name, day), German (day first, month
// name or digits) and English (month first). Plain functions of their arguments.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

// The Hungarian and German month names of months 1..12; "" for any other number.
std::string MMONTH(int month);
std::string NMONTH(int month);
// "      2019. július 15.": the year at the runtime's default width (its leading blanks kept).
std::string MDY(const rt::Date& date);
// "15. Juli 2019.", or with `numeric` "15.07.2019".
std::string MDYN(const rt::Date& date, bool numeric);
// "July 15.2019.", or with `numeric` "07.15.2019".
std::string MDYA(const rt::Date& date, bool numeric);

}  // namespace vab::sales::order_print
