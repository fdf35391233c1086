// Cash payments in forints rounded to 0 or 5, and the tests of whether the rounding applies.
#include <cstdint>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/tables/money.h"
#include "finance/tables/money_common.h"
#include "platform/rt/clock.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::finance {

using rt::Value;
namespace mc = money_common;

namespace {

// The day cash rounding began.
const rt::Date& roundingStart() {
  static const rt::Date d = rt::Date::fromYmd(2008, 3, 1);
  return d;
}

std::mutex gMutex;
std::optional<bool> gInForce;

}  // namespace

double KEREKIT5(double amount) {
  // Taken at the fillér it stands for, so 12.2+0.1+0.2 is the 12.50 it shows, not 12.4999...
  const int64_t f = rt::money::units(amount, 2);
  const int64_t m = f < 0 ? -f : f;
  const int64_t tens = m / 1000, rest = m % 1000;  // 1000 fillér: ten forints
  int64_t forints = tens * 10;
  if (rest >= 750) forints += 10;
  else if (rest >= 250) forints += 5;
  return static_cast<double>(f < 0 ? -forints : forints);
}

bool KELLKEREK5() {
  std::lock_guard lock(gMutex);
  if (!gInForce) gInForce = rt::clock::today() >= roundingStart() || VANFILE("KEREKIT5.TXT");
  return *gInForce;
}

bool KELLKEREKFIZ(std::string_view mode) {
  if (mc::startsWith(mode, "KPB")) return false;
  for (std::string_view m : {"KP", "UT", "CS", "HKP"})
    if (mc::startsWith(mode, m)) return true;
  return false;
}

double KPKEREK5(double amount) {
  table::WorkArea* w = mc::current();
  const Value done = mc::field(w, 2);
  if (!done.isDate() || done.asDate().empty() || done.asDate() < roundingStart()) return amount;
  // The same payment-mode test as the invoice print, so a list shows what the invoice printed
  // ("KPB", a transfer, and codes such as "P " or " U" are not paid in cash).
  const Value mode = mc::field(w, 10);
  if (!mode.isString() || !KELLKEREKFIZ(mode.asString())) return amount;
  return KEREKIT5(amount);
}

namespace money_detail {
void forgetDecimals();
void forgetCaches() {
  forgetDecimals();
  std::lock_guard lock(gMutex);
  gInForce.reset();
}
}  // namespace money_detail

VAB_REGISTER(finance_cash_rounding) {
  using rt::Args;
  rt::registerFunction("KEREKIT5", [](Args a) {
    return Value(KEREKIT5(a[1].numberOr(0)), a[1].isNumeric() ? a[1].decimals() : 0);
  }, 1, 1, true);
  rt::registerFunction("KELLKEREK5", [](Args) { return Value(KELLKEREK5()); }, 0, 0, true);
  rt::registerFunction("KELLKEREKFIZ", [](Args a) { return Value(KELLKEREKFIZ(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("KPKEREK5", [](Args a) {
    if (!a[1].isNumeric()) return a[1];
    return Value(KPKEREK5(a[1].asNumber()), a[1].decimals());
  }, 1, 1, true);
}

}  // namespace vab::finance
