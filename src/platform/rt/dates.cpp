#include "platform/rt/dates.h"

#include <cmath>

#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"

namespace vab::rt {

namespace {
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool isField(char c) {
  char l = lowerAscii(c);
  return l == 'y' || l == 'm' || l == 'd';
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}  // namespace

std::string dtoc(Date d, std::string_view format) {
  std::string out;
  out.reserve(format.size());
  int y = 0, m = 0, dd = 0;
  if (!d.empty()) {
    y = d.year();
    m = d.month();
    dd = d.day();
  }
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    if (!isField(c)) {
      out.push_back(c);
      ++i;
      continue;
    }
    char f = lowerAscii(c);
    size_t run = 0;
    while (i < format.size() && lowerAscii(format[i]) == f) {
      ++run;
      ++i;
    }
    if (d.empty()) {
      out.append(run, ' ');
      continue;
    }
    int v = f == 'y' ? y : (f == 'm' ? m : dd);
    // Zero-padded to the run's width, keeping the last digits (yy of 2024 is 24).
    char digits[12];
    for (size_t k = run; k > 0; --k) {
      if (k <= sizeof digits) digits[k - 1] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out.append(digits, run < sizeof digits ? run : sizeof digits);
  }
  return out;
}

std::string dtoc(Date d) { return dtoc(d, currentTask().settings.dateFormat); }

int expandYear(int yy, int epoch) {
  int y = epoch / 100 * 100 + yy;
  if (y < epoch) y += 100;
  return y;
}

Date ctod(std::string_view s, std::string_view format, int epoch) {
  // Field order and widths from the format.
  char order[3];
  size_t width[3];
  int nf = 0;
  for (size_t i = 0; i < format.size() && nf < 3;) {
    char f = lowerAscii(format[i]);
    if (!isField(f)) {
      ++i;
      continue;
    }
    size_t run = 0;
    while (i < format.size() && lowerAscii(format[i]) == f) {
      ++run;
      ++i;
    }
    order[nf] = f;
    width[nf] = run;
    ++nf;
  }
  if (nf != 3) return Date();

  int y = -1, m = -1, d = -1;
  size_t yDigits = 0;
  size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    while (pos < s.size() && !(s[pos] >= '0' && s[pos] <= '9')) ++pos;
    size_t runEnd = pos;
    while (runEnd < s.size() && s[runEnd] >= '0' && s[runEnd] <= '9') ++runEnd;
    size_t run = runEnd - pos;
    if (run == 0) return Date();
    size_t take = run;
    // Digits that run together are split at the format's widths; a four-digit year is always
    // taken whole, also under a two-digit format.
    if (run > width[k] && !(order[k] == 'y' && run == 4)) take = width[k];
    if (take > 9) return Date();
    int v = 0;
    for (size_t i = 0; i < take; ++i) v = v * 10 + (s[pos + i] - '0');
    pos += take;
    if (order[k] == 'y') {
      y = v;
      yDigits = take;
    } else if (order[k] == 'm') {
      m = v;
    } else {
      d = v;
    }
  }
  if (y < 0 || m < 0 || d < 0) return Date();
  if (yDigits <= 2) y = expandYear(y, epoch);
  return Date::fromYmd(y, m, d);
}

Date ctod(std::string_view s) {
  const Settings& st = currentTask().settings;
  return ctod(s, st.dateFormat, st.epoch);
}

Date addDays(Date d, int64_t days) { return d + days; }

int64_t daysBetween(Date later, Date earlier) {
  return static_cast<int64_t>(later.julian()) - static_cast<int64_t>(earlier.julian());
}

std::string cmonth(Date d) { return d.empty() ? std::string() : kMonths[d.month() - 1]; }
std::string cdow(Date d) { return d.empty() ? std::string() : kDays[d.dow() - 1]; }

void setDateFormat(Settings& s, std::string_view format) {
  s.dateFormat = std::string(format);
  size_t ys = 0;
  for (char c : format) ys += lowerAscii(c) == 'y';
  s.century = ys >= 4;
}

void setCentury(Settings& s, bool on) {
  s.century = on;
  std::string& f = s.dateFormat;
  size_t b = 0;
  while (b < f.size() && lowerAscii(f[b]) != 'y') ++b;
  if (b == f.size()) return;
  size_t e = b;
  while (e < f.size() && lowerAscii(f[e]) == 'y') ++e;
  f.replace(b, e - b, std::string(on ? 4 : 2, f[b]));
}

namespace {
// YEAR, MONTH, DAY and DOW as numbers of the widths the language gives them (STR(YEAR(d)) is
// " 1999"); 0 for the empty date.
Value dateOrEmptyPart(Args a, const char* fn, int (Date::*part)() const, int width) {
  Date d = dateArg(a, 1, fn);
  return Value(Number{static_cast<double>((d.*part)()), 0, width});
}
}  // namespace

VAB_REGISTER(rt_dates) {
  registerFunction("DATE", [](Args) { return Value(clock::today()); }, 0, 0, true);
  registerFunction("TIME", [](Args) { return Value(clock::timeString()); }, 0, 0, true);
  registerFunction(
      "SECONDS", [](Args) { return Value(std::round(clock::secondsSinceMidnight() * 100) / 100, 2); }, 0, 0, true);
  registerFunction("DTOC", [](Args a) { return Value(dtoc(dateArg(a, 1, "DTOC"))); }, 1, 1, true);
  registerFunction("CTOD", [](Args a) { return Value(ctod(strArg(a, 1, "CTOD"))); }, 1, 1, true);
  registerFunction("DTOS", [](Args a) { return Value(dateArg(a, 1, "DTOS").dtos()); }, 1, 1, true);
  registerFunction("STOD", [](Args a) { return Value(Date::stod(a[1].isNil() ? "" : strArg(a, 1, "STOD"))); }, 0, 1,
                   true);
  registerFunction("YEAR", [](Args a) { return dateOrEmptyPart(a, "YEAR", &Date::year, 5); }, 1, 1, true);
  registerFunction("MONTH", [](Args a) { return dateOrEmptyPart(a, "MONTH", &Date::month, 3); }, 1, 1, true);
  registerFunction("DAY", [](Args a) { return dateOrEmptyPart(a, "DAY", &Date::day, 3); }, 1, 1, true);
  registerFunction("DOW", [](Args a) { return dateOrEmptyPart(a, "DOW", &Date::dow, 3); }, 1, 1, true);
  registerFunction("CMONTH", [](Args a) { return Value(cmonth(dateArg(a, 1, "CMONTH"))); }, 1, 1, true);
  registerFunction("CDOW", [](Args a) { return Value(cdow(dateArg(a, 1, "CDOW"))); }, 1, 1, true);
}

}  // namespace vab::rt
