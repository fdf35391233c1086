#include "sales/order_print/dates_words.h"

#include <array>
#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"

namespace vab::sales::order_print {

using rt::Value;

namespace {

std::string twoDigitMonth(int month) { return (month < 10 ? "0" : "") + std::to_string(month); }

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

}  // namespace

std::string MMONTH(int month) {
  static const std::array<const char*, 12> names{"január", "február", "március", "április",  "május",   "június",
                                                 "július", "augusztus", "szeptember", "október", "november", "december"};
  return month >= 1 && month <= 12 ? names[static_cast<size_t>(month - 1)] : "";
}

std::string NMONTH(int month) {
  static const std::array<const char*, 12> names{"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  return month >= 1 && month <= 12 ? names[static_cast<size_t>(month - 1)] : "";
}

std::string MDY(const rt::Date& d) {
  return rt::str(d.year()) + ". " + MMONTH(d.month()) + " " + std::to_string(d.day()) + ".";
}

std::string MDYN(const rt::Date& d, bool numeric) {
  const std::string day = std::to_string(d.day()), year = std::to_string(d.year());
  if (numeric) return day + "." + twoDigitMonth(d.month()) + "." + year;
  return day + ". " + NMONTH(d.month()) + " " + year + ".";
}

std::string MDYA(const rt::Date& d, bool numeric) {
  const std::string day = std::to_string(d.day()), year = std::to_string(d.year());
  if (numeric) return twoDigitMonth(d.month()) + "." + day + "." + year;
  return rt::cmonth(d) + " " + day + "." + year + ".";
}

VAB_REGISTER(order_print_dates_words) {
  auto month = [](const Value& v) { return v.isNumeric() ? static_cast<int>(v.asNumber()) : 0; };
  rt::registerFunction("MMONTH", [month](rt::Args a) { return Value(MMONTH(month(a[1]))); }, 0, 1, true);
  rt::registerFunction("NMONTH", [month](rt::Args a) { return Value(NMONTH(month(a[1]))); }, 0, 1, true);
  rt::registerFunction("MDY", [](rt::Args a) { return Value(MDY(dateOf(a[1]))); }, 0, 1, true);
  rt::registerFunction("MDYN", [](rt::Args a) { return Value(MDYN(dateOf(a[1]), a[2].logicalOr(false))); }, 0, 2, true);
  rt::registerFunction("MDYA", [](rt::Args a) { return Value(MDYA(dateOf(a[1]), a[2].logicalOr(false))); }, 0, 2, true);
}

}  // namespace vab::sales::order_print
