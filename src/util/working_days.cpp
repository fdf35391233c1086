#include "util/working_days.h"

#include <cstdlib>

#include "platform/rt/registry.h"

namespace vab {

using rt::Date;
using rt::Value;

bool ISWKEND(Date d) {
  const int w = d.dow();
  return w == 7 || w == 1;
}

Date WEEKDAYS(Date d, int64_t n) {
  if (n == 0 || d.empty()) return d;
  if (d.dow() == 1) {  // Sunday
    if (n > 0) d = d + 1, --n;
    else d = d - 2, ++n;
  }
  if (d.dow() == 7) {  // Saturday
    if (n > 0) d = d + 2, --n;
    else d = d - 1, ++n;
  }
  if (n == 0) return d;
  const int64_t weeks = n / 5;  // toward zero
  d = d + 7 * weeks;
  int64_t rest = std::llabs(n) - std::llabs(5 * weeks);
  const int step = n > 0 ? 1 : -1;
  while (rest > 0 && !d.empty()) {
    d = d + step;
    if (!ISWKEND(d)) --rest;
  }
  return d;
}

int64_t INWKDAYS(Date a, Date b) {
  if (a > b) return -1;
  if (a.empty()) return -1;  // an empty first date stands before every date: nothing to count
  if (a == b) return ISWKEND(a) ? 0 : 1;
  const int64_t span = b.julian() - a.julian();
  if (span == 1 && ISWKEND(a) && ISWKEND(b)) return 0;
  if (span < 6) {
    int64_t count = 0;
    for (Date d = a; d <= b; d = d + 1)
      if (!ISWKEND(d)) ++count;
    return count;
  }
  int64_t extra = 0;
  while (ISWKEND(a)) a = a + 1;
  while (a.dow() != 2) {
    a = a + 1;
    if (!ISWKEND(a)) ++extra;
  }
  while (ISWKEND(b)) b = b - 1;
  while (b.dow() != 2) {
    b = b - 1;
    if (!ISWKEND(b)) ++extra;
  }
  const int64_t days = b.julian() - a.julian() + 1;
  return days - 2 * (days / 7) + extra;
}

namespace {
Date dateArg(const Value& v) { return v.isDate() ? v.asDate() : Date(); }
}  // namespace

VAB_REGISTER(util_working_days) {
  rt::registerFunction("ISWKEND", [](rt::Args a) { return Value(ISWKEND(dateArg(a[1]))); }, 1, 1, true);
  rt::registerFunction("WEEKDAYS", [](rt::Args a) {
    return Value(WEEKDAYS(dateArg(a[1]), static_cast<int64_t>(a[2].numberOr(0))));
  }, 2, 2, true);
  rt::registerFunction("INWKDAYS", [](rt::Args a) {
    return Value::number(static_cast<double>(INWKDAYS(dateArg(a[1]), dateArg(a[2]))));
  }, 2, 2, true);
}

}  // namespace vab
