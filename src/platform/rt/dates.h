// Dates as text under the task's SET DATE format and SET EPOCH, and the date functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rt/task.h"
#include "platform/rt/value.h"

namespace vab::rt {

// DTOC: the date in a format of "yyyy", "yy", "mm" and "dd" runs (any case) and literal
// separators: "yyyy.mm.dd", "yy.mm.dd", "dd.mm.yyyy", "mm/dd/yy"... The empty date gives the
// format with blanks in place of the letters ("    .  .  ").
std::string dtoc(Date d, std::string_view format);
// Under the current task's date format.
std::string dtoc(Date d);

// CTOD: the day, month and year are taken, in the order the format gives them, from the runs of
// digits of the text (any non-digit separates; digits running together are split at the
// format's widths). A year of one or two digits falls in the hundred years from `epoch` on.
// Blank, incomplete or impossible texts give the empty date.
Date ctod(std::string_view s, std::string_view format, int epoch);
// Under the current task's date format and epoch.
Date ctod(std::string_view s);

// Two-digit year under SET EPOCH: epoch 1920 reads 20..99 as 1920..1999 and 00..19 as 2000..2019.
int expandYear(int twoDigitYear, int epoch);

// date + days (the empty date stays empty), and date - date in days.
Date addDays(Date d, int64_t days);
int64_t daysBetween(Date later, Date earlier);

// CMONTH / CDOW: English names; "" for the empty date.
std::string cmonth(Date d);
std::string cdow(Date d);

// SET DATE FORMAT and SET CENTURY as one state: setting a format sets the century flag from its
// year width; switching the century widens or narrows the year of the format.
void setDateFormat(Settings& s, std::string_view format);
void setCentury(Settings& s, bool on);

}  // namespace vab::rt
