// Euro rates of a day, the built-in rates of 2015/2016, and a partner's unmatched bank amounts.
#include "finance/debtors/euro_rates.h"

#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/holidays.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Date;
using rt::Value;

namespace {

struct DayRate {
  int ymd;  // yyyymmdd
  double rate;
};

// The rows held: the known rates of 2015 and 2016. A day not among them has no built-in rate.
constexpr std::array<DayRate, 20> kRates{{
    {20150105, 319.14}, {20150115, 321.34}, {20150116, 321.16}, {20150117, 321.16}, {20150119, 318.20},
    {20150403, 299.76}, {20150407, 299.32}, {20150415, 296.10}, {20150603, 312.00}, {20150807, 310.45},
    {20150808, 310.45}, {20150819, 309.20}, {20150824, 314.57}, {20151211, 317.63}, {20151212, 317.63},
    {20151223, 314.13}, {20151228, 314.59}, {20151231, 313.12}, {20160104, 315.68}, {20160209, 311.40},
}};

Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : Date(); }

bool special(const char* name, Date d) { return util::logicalIfExists(name, {Value(d)}, false); }

double firstNumber(const Value& v) {
  if (v.isArray()) return v.asArray()->items.empty() ? 0 : firstNumber(v.asArray()->items.front());
  return v.numberOr(0);
}

// The last counted key of the screen-list sums, per task. A running sum of 0 starts it again:
// nothing above was counted (rates are never negative), so a new run of the list begins afresh.
std::mutex gKeyMutex;
std::map<const void*, std::string> gLastKey;

// Counts the key once: true when it sorts after the last counted key of this task's run.
bool countKey(const std::string& collated, bool fresh) {
  std::lock_guard lock(gKeyMutex);
  std::string& last = gLastKey[&rt::currentTask()];
  if (fresh || last.empty()) last.assign(1, ' ');
  if (collated.compare(last) <= 0) return false;
  last.assign(collated);
  return true;
}

}  // namespace

double ARF2015(Date d) {
  if (d.empty()) return 1;
  const int ymd = d.year() * 10000 + d.month() * 100 + d.day();
  for (const DayRate& r : kRates)
    if (r.ymd == ymd) return r.rate;
  return 1;
}

double BSZKDEV(Date d, Date* rateDay) {
  if (!rt::functionExists("SpecSzombat")) util::callIfExists("DLLLOAD_R", {Value("ZT_UTIL.DLL")});
  if (special("SpecUnnep", d) || special("SpecMunkaNap", d)) d = d + 1;
  if (!special("SpecSzombat", d)) {
    if (d.dow() == 1) d = d + 1;
    else if (d.dow() == 7) d = d + 2;
  }
  double rate = 0;
  const int model = static_cast<int>(util::callIfExists("DEVTIP").numberOr(0));
  if (model == 1) {
    rate = util::callIfExists("DEVARF", {Value("EUR"), Value(d)}).numberOr(0);
  } else if (model == 2 && rt::functionExists("ARFVISZFL")) {
    // Once the bank has been found without any EUR rate in this list run, the query is asked in
    // its quiet form ({rate, day}, no message) for the other rows.
    Value* quiet = rt::varRef("lArfNincs");
    const bool silent = quiet && quiet->logicalOr(false);
    std::vector<Value> args{Value("EUR"), Value("MNB  "), Value(d), Value(), Value(false),
                            silent ? Value(true) : Value(), Value(false), Value(), Value(d)};
    const Value answer = rt::callFunction("ARFVISZFL", rt::Args(args));
    rate = firstNumber(answer);
    const Date found = dateOf(args[8]);
    if (found != d) rate = 0;
    if (rate == 0 && found == d && quiet) *quiet = Value(true);
  }
  // The built-in table stands behind; a day it lacks has no rate (its 1 is no rate).
  if (rate == 0) {
    rate = ARF2015(d);
    if (rate == 1) rate = 0;
  }
  if (rateDay) *rateDay = d;
  return rate;
}

double SLKIEGARF(const Value&, Date* rateDay, const Value& sumArg) {
  const bool summing = sumArg.logicalOr(false);
  table::WorkArea* w = table::workAreas().currentArea();
  const Value first = w && w->fieldCount() >= 1 && !w->eof() ? w->fieldGet(1) : Value();
  // The key as written, trailing blanks of a wider field aside.
  const std::string key(rt::rtrim(first.stringOr("")));
  const std::string tail(rt::utf8Right(key, 8));
  Value* running = rt::varRef("nOsszeg");
  const bool digits = tail.size() == 8 && std::isdigit(static_cast<unsigned char>(tail[0]));
  const Date due = digits ? Date::stod(tail) : Date();
  if (due.empty()) {
    if (rateDay) *rateDay = Date();
    return summing && running ? running->numberOr(0) : 0;
  }
  const double rate = BSZKDEV(due + 1, rateDay);
  if (summing && running) {
    const Value collated = util::callIfExists("HUPPER", {first});
    const bool fresh = running->numberOr(0) == 0;
    if (countKey(collated.isString() ? collated.asString() : key, fresh))
      *running = Value::number(rt::money::add(running->numberOr(0), rate), 5);
  }
  return rate;
}

Value BIPIVOBANK(const Value& partner, const Value& lastArg) {
  const Value bankDesc = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(bankDesc)) return {};
  const Date last = dateOf(lastArg);
  Value save, area;
  if (!DBSET(bankDesc, save, Value(3), &area)) return {};
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  auto restore = [&] {
    table::workAreas().select(static_cast<int>(area.numberOr(0)));
    DBREST(save);
  };
  if (!w) {
    restore();
    return {};
  }
  std::array<table::WorkArea*, 2> links{};
  for (size_t i = 0; i < 2; ++i) {
    const Value d = rt::publics::get(i == 0 ? "kszamban" : "bszamban");
    if (TableDesc::isDescriptor(d) && DBSELECT(d, Value(false), Value(2))) links[i] = table::workAreas().currentArea();
  }
  table::WorkArea* statements = nullptr;
  {
    const Value k = rt::publics::get("kivonat");
    if (TableDesc::isDescriptor(k) && DBSELECT(k, Value(false), Value(1))) statements = table::workAreas().currentArea();
  }
  table::workAreas().select(w->number());
  const bank::BankFields f = bank::fieldsOf(*w);
  const double code = partner.numberOr(0);
  w->setOrder(3);
  if (!w->seek(Value::number(code), false) || w->eof()) {
    restore();
    return {};
  }
  double result = 0;
  for (; !w->eof() && f.get(*w, bank::kParner).numberOr(-1) == code; w->skip()) {
    if (w->deleted()) continue;
    Date day;
    const double statement = f.get(*w, bank::kKivonat).numberOr(0);
    if (statements && statement != 0 && statements->seek(Value::number(statement), false) && !statements->eof())
      day = dateOf(statements->fieldGet(3));
    if (day.empty()) day = dateOf(f.get(*w, bank::kDatum));
    if (day > last) continue;
    if (f.get(*w, bank::kKozlem).stringOr("").find("bankkölts") != std::string::npos) continue;
    const double inCurrency = f.get(*w, bank::kDevertek).numberOr(0);
    double amount = inCurrency != 0 ? inCurrency : f.get(*w, bank::kOsszeg).numberOr(0);
    const Value serial = f.get(*w, bank::kSorszam);
    for (table::WorkArea* l : links) {
      if (!l || l->fieldCount() < 3) continue;
      for (bool hit = l->seek(Value::number(serial.numberOr(0)), false); hit && !l->eof(); l->skip()) {
        if (l->fieldGet(2).numberOr(-1) != serial.numberOr(0)) break;
        if (!l->deleted()) amount = rt::money::sub(amount, l->fieldGet(3).numberOr(0));
      }
    }
    if (rt::money::same(amount, 0)) continue;
    if (f.get(*w, bank::kTipus).stringOr("").starts_with("-")) amount = -amount;
    if (inCurrency == 0) {
      result = rt::money::add(result, amount);
    } else {
      const double rate = f.get(*w, bank::kDevszorz).numberOr(0);
      result = rt::money::add(result, rt::roundHalfAway(rt::money::times(amount, rate), 2));
    }
  }
  restore();
  return Value::number(result, 2);
}

VAB_REGISTER(finance_debtors_euro_rates) {
  using rt::Args;
  rt::registerFunction("ARF2015", [](Args a) { return Value::number(ARF2015(dateOf(a[1])), 2); }, 1, 1, true);
  rt::registerFunction("BSZKDEV", [](Args a) {
    Date day;
    const double r = BSZKDEV(dateOf(a[1]), &day);
    if (a.count() >= 2) a.ref(2) = Value(day);
    return Value::number(r, 5);
  }, 1, 2);
  rt::registerFunction("SLKIEGARF", [](Args a) {
    Date day;
    const double r = SLKIEGARF(a[1], &day, a[3]);
    if (a.count() >= 2) a.ref(2) = Value(day);
    return Value::number(r, 5);
  }, 0, 3);
  rt::registerFunction("BIPIVOBANK", [](Args a) { return BIPIVOBANK(a[1], a[2]); }, 1, 2);
}

}  // namespace vab::finance::debtors
