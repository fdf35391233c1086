#include "util/holidays.h"

#include <array>
#include <string_view>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/workarea_save.h"

namespace vab {

using rt::Date;
using rt::Value;

Date HUSVETHETFO(int y) {
  // The anonymous Gregorian computus: right for every year of the Gregorian calendar.
  const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return Date::fromYmd(y, month, day) + 1;
}

bool SPECUNNEP(Date d) {
  if (d.empty()) return false;
  static constexpr std::array<std::string_view, 8> fixed{"0101", "0315", "0501", "0820", "1023", "1101", "1225", "1226"};
  const std::string md = d.dtos().substr(4);
  for (auto f : fixed)
    if (md == f) return true;
  const Date easterMonday = HUSVETHETFO(d.year());
  if (d == easterMonday || d == easterMonday + 49) return true;
  return d.year() >= 2017 && d == easterMonday - 3;  // Good Friday
}

namespace {

// The working-day flag of the day in UNNEP: 1 working day, 0 rest day, -1 not listed (or no table).
int exceptionalDay(Date d) {
  if (d.empty() || !VANDBFILE("UNNEP") || !TableDesc::isDescriptor(rt::publics::get("UNNEP"))) return -1;
  CurrentAreaBack back;
  TableVisit visit("UNNEP", 1);
  table::WorkArea* w = visit.w();
  if (!w || w->fieldCount() < 2) return -1;
  for (bool hit = w->seek(Value(d), false); hit && !w->eof(); w->skip()) {
    const Value day = w->fieldGet(1);
    if (!day.isDate() || day.asDate() != d) break;
    if (!w->deleted()) return w->fieldGet(2).logicalOr(false) ? 1 : 0;
  }
  return -1;
}

}  // namespace

bool SPECMUNKANAP(Date d) {
  const int dow = d.dow();
  return dow >= 2 && dow <= 6 && exceptionalDay(d) == 0;
}

bool SPECSZOMBAT(Date d) {
  const int dow = d.dow();
  return (dow == 1 || dow == 7) && exceptionalDay(d) == 1;
}

Value NAPSZIN(Date d, const Value& defaultPair) {
  Value pair = !rt::isEmpty(defaultPair) ? defaultPair : Value::array({3, 4});
  if (d.dow() == 7) pair = Value::array({12, 15});
  else if (d.dow() == 1 || SPECUNNEP(d)) pair = Value::array({11, 15});
  return pair;
}

Date BOY(Date d) { return Date::fromYmd(d.year(), 1, 1); }
Date EOY(Date d) { return Date::fromYmd(d.year(), 12, 31); }

VAB_REGISTER(util_holidays) {
  using rt::Args;
  auto date = [](const Value& v) { return v.isDate() ? v.asDate() : Date(); };
  rt::registerFunction("SPECUNNEP", [date](Args a) { return Value(SPECUNNEP(date(a[1]))); }, 1, 1, true);
  rt::registerFunction("SPECMUNKANAP", [date](Args a) { return Value(SPECMUNKANAP(date(a[1]))); }, 1, 1);
  rt::registerFunction("SPECSZOMBAT", [date](Args a) { return Value(SPECSZOMBAT(date(a[1]))); }, 1, 1);
  rt::registerFunction("HUSVETHETFO", [](Args a) { return Value(HUSVETHETFO(static_cast<int>(a[1].numberOr(0)))); }, 1, 1, true);
  rt::registerFunction("NAPSZIN", [date](Args a) { return NAPSZIN(date(a[1]), a[2]); }, 1, 2, true);
  rt::registerFunction("BOY", [date](Args a) { return Value(BOY(date(a[1]))); }, 1, 1, true);
  rt::registerFunction("EOY", [date](Args a) { return Value(EOY(date(a[1]))); }, 1, 1, true);
}

}  // namespace vab
