#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "db/access/access.h"
#include "finance/cash/desks.h"
#include "finance/cash/value_at.h"
#include "finance/cash/voucher_items.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

namespace {

std::mutex gDecimalsMutex;
int gDecimals = -1;  // the forint decimals of the run, -1 before the first conversion

// What PDEVFELT last wrote into a form's rate: the rate and the date it was for, per form array
// of the window. The array is held weakly: a form that ended is forgotten, and a new form whose
// array happens to take its place in memory is never taken for it.
struct CashsaveRateSet {
  std::weak_ptr<rt::Array> form;
  double rate = 0;
  rt::Date date;
};
std::map<const void*, CashsaveRateSet>& ratesSet() {
  static rt::PerTask<std::map<const void*, CashsaveRateSet>> sets;
  return sets.mine();
}
const CashsaveRateSet* rateSetFor(const Value& aGet) {
  if (!aGet.isArray()) return nullptr;
  const auto& sets = ratesSet();
  const auto it = sets.find(aGet.asArray().get());
  if (it == sets.end() || it->second.form.lock() != aGet.asArray()) return nullptr;
  return &it->second;
}

using detail::at;
// The element set and its entry field (when the form has one) shown with it.
void put(const Value& aGet, int n, const Value& v) {
  if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return;
  aGet.asArray()->items[static_cast<size_t>(n - 1)] = v;
  entry::GETSET(Value(n), v);
}

// The first number of a small marker file; nothing for text that is no number, a binary or an
// over-long file (only its first bytes are read).
bool smallFileNumber(const std::string& path, double& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[32];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view s = rt::ltrim(std::string_view(buf, static_cast<size_t>(n)));
  size_t used = 0;
  const double v = rt::parseNumber(s, &used);
  if (used == 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool VANDEVPENZ(const Value& currency, Value* desk) {
  if (!rt::publics::get("lTobbPenzt").logicalOr(false)) return false;
  const std::string want = currency.isString() ? std::string(rt::alltrim(currency.asString())) : std::string();
  CurrentAreaBack back;
  if (!DBSELECT(rt::publics::get("penztar"), Value(false), Value(0))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  const int devPos = w->fieldPos("PTDEV");
  if (devPos <= 0) return false;
  for (uint32_t r = 1; r <= w->lastRec(); ++r) {
    w->goTo(r);
    const std::string dev = std::string(rt::alltrim(w->fieldGet(devPos).stringOr("")));
    if (dev.empty() || dev == "HUF") continue;
    if (!want.empty() && dev != want) continue;
    if (!want.empty() && desk) *desk = w->fieldGet(1);
    return true;
  }
  return false;
}

std::string DEVSET(const Value& currency) {
  if (currency.isString() && !rt::alltrim(currency.asString()).empty()) return currency.asString();
  return "HUF";
}

bool PTFT(const Value& currency) {
  if (!currency.isString()) return true;
  const std::string c(rt::alltrim(currency.asString()));
  return c.empty() || c == "HUF";
}

int forintDecimals() {
  std::lock_guard lock(gDecimalsMutex);
  if (gDecimals < 0) {
    const Value d = callIfExists("DEVKEREK");
    int decimals = d.isNumeric() ? static_cast<int>(d.numberOr(2)) : 2;
    if (const std::string f = FILEPATH("PTDKEREK.TXT"); !f.empty()) {
      double v = 0;
      if (smallFileNumber(rt::resolveTaskPath(f), v) && v >= 0 && v <= 2 && v == std::trunc(v)) decimals = static_cast<int>(v);
    }
    gDecimals = decimals;
  }
  return gDecimals;
}

double PTDEVTOFT(double rate, double amount, bool emptyRateIsOne) {
  if (emptyRateIsOne && rate == 0) rate = 1;
  const int decimals = forintDecimals();
  return rt::roundHalfAway(rt::money::times(rate, amount), decimals);
}

bool PTDEVIR(const Value& aGet, const ItemLayout& l, const Value& convert, const Value& invoiceTotal) {
  if (!rt::publics::get("DEVIZAS").logicalOr(false)) return true;
  const double rate = at(aGet, 18).numberOr(0);
  if (rate == 0) return true;
  if (convert.logicalOr(false))
    put(aGet, l.rowStart(1) + 4, Value::number(rt::money::quotient(invoiceTotal.numberOr(0), rate, 2), 2));
  const double sum = callIfExists("PTETOSSZ").numberOr(0);
  if (convert.logicalOr(false)) put(aGet, l.totalElem(), Value::number(sum, 2));
  put(aGet, l.totalElem() + 1, Value::number(PTDEVTOFT(rate, sum), forintDecimals()));
  return true;
}

bool PDEVFELT(const Value& aGet, const Value& currency, int nJel) {
  const Value rateNow = at(aGet, 18), date = at(aGet, 3);
  const bool rateEmpty = rateNow.numberOr(0) == 0;
  const bool receipt = at(aGet, 2).stringOr("") == "B";
  const std::string firm = FELHNEV();
  if (callIfExists("DEVTIP").numberOr(0) == 2 && nJel == 1 && (receipt || util::logicalIfExists("NEMATLAGAR", {}, false)) &&
      (firm.rfind("VOGAP A", 0) == 0 || firm.rfind("FEMUS", 0) == 0) && rateEmpty) {
    callIfExists("DEVARFSET", {Value(18), currency, date, Value(true), Value("MNB  ")});
    return true;
  }
  if (!receipt || util::varValue("deviza0").isNil()) return true;
  // A rate typed by the user stays; an empty one, or one this routine set for another date, is
  // taken from the rate tables at the voucher date.
  {
    const CashsaveRateSet* set = rateSetFor(aGet);
    const bool ours = set && rt::money::same(set->rate, rateNow.numberOr(0));
    if (!rateEmpty && !(ours && date.isDate() && !(set->date == date.asDate()))) return true;
  }
  Value answer = callIfExists("DEVARF", {currency, date, Value(false), Value("MNB  ")});
  if (answer.isArray()) answer = at(answer, 1);
  const double r = answer.numberOr(0);
  if (r == 0) return true;
  const double rounded = rt::roundHalfAway(r, 5);
  put(aGet, 18, Value::number(rounded, 5));
  if (aGet.isArray()) {
    auto& sets = ratesSet();
    std::erase_if(sets, [](const auto& e) { return e.second.form.expired(); });
    sets[aGet.asArray().get()] = {aGet.asArray(), rounded, date.isDate() ? date.asDate() : rt::Date()};
  }
  return true;
}

namespace desks_detail {
void resetCurrencyForTests() {
  {
    std::lock_guard lock(gDecimalsMutex);
    gDecimals = -1;
  }
  ratesSet().clear();
}
}  // namespace desks_detail

VAB_REGISTER(finance_cash_currency) {
  rt::registerFunction("VANDEVPENZ", [](rt::Args a) {
    Value desk = a[2];
    const bool r = VANDEVPENZ(a[1], &desk);
    if (a.count() >= 2) a.ref(2) = desk;
    return Value(r);
  }, 0, 2);
  rt::registerFunction("DEVSET", [](rt::Args a) { return Value(DEVSET(a[1])); }, 0, 1, true);
  rt::registerFunction("PTFT", [](rt::Args a) { return Value(PTFT(a[1])); }, 0, 1, true);
  rt::registerFunction("PTDEVTOFT", [](rt::Args a) {
    return Value::number(PTDEVTOFT(a[1].numberOr(0), a[2].numberOr(0), !a[3].isNil() && !(a[3].isLogical() && !a[3].logicalOr(false))),
                         forintDecimals());
  }, 0, 3, true);
  rt::registerFunction("PDEVFELT", [](rt::Args a) {
    return Value(PDEVFELT(util::varValue("aGet"), a[1], static_cast<int>(a[2].numberOr(1))));
  }, 0, 2);
}

}  // namespace vab::finance::cash
