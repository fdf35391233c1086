// The currency arithmetic of the bank document form and of the account coding form.
#include "finance/bank_posting/currency_arith.h"

#include <cmath>

#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

Value* aGetRef() { return rt::varRef("aGet"); }

size_t aGetLength() {
  const Value* a = aGetRef();
  return a && a->isArray() ? a->asArray()->size() : 0;
}

double num(int position) { return formValue(position).numberOr(0); }
std::string text(int position) { return formValue(position).stringOr(""); }

Value money(double v, int places) { return Value::number(rt::roundHalfAway(v, places), places); }

// "argument or X": a logical argument is the answer, anything else gives the default.
bool argOr(const Value& arg, bool def) { return arg.isLogical() ? arg.asLogical() : def; }

}  // namespace

int formPos(int position) {
  if (position < 1 || static_cast<size_t>(position) > aGetLength()) return 0;
  // With a bank table open, a position it lacks is no position of the form either.
  const BankFields map = fieldsOf();
  if (map.count > 0 && position <= kExtraLast && !map.has(position)) return 0;
  return position;
}

Value formValue(int position) {
  const Value* a = aGetRef();
  if (!a || !a->isArray() || position < 1 || static_cast<size_t>(position) > a->asArray()->size()) return Value();
  return a->asArray()->at(static_cast<size_t>(position));
}

void formSet(int position, const Value& v, bool keepText) {
  Value* a = aGetRef();
  if (!a || !a->isArray() || position < 1 || static_cast<size_t>(position) > a->asArray()->size()) return;
  a->asArray()->at(static_cast<size_t>(position)) = v;
  entry::GETSET(Value(position), v, keepText ? Value(true) : Value());
}

bool activeChanged() {
  const Value get = entry::XGETACTIVE();
  return get.isObject() && form::objMember(get, "Changed").logicalOr(false);
}

namespace {
std::string ownAccount() {
  const int account = formPos(kCsekk);
  return account ? formValue(account).stringOr("") : std::string();
}
}  // namespace

int accountDecimals() { return DKEREK(ownAccount()); }

std::string ownAccountCurrency() { return BANKDEVNEM(ownAccount()); }

bool settlementRateFixed() { return rateMarkerFrom900(SDSZORZO(ownAccount())); }

bool textEquals(const std::string& a, const std::string& b) {
  // A code of blanks is an empty code: it equals every text.
  const std::string_view right = rt::rtrim(b);
  return a.size() >= right.size() && std::string_view(a).substr(0, right.size()) == right;
}

bool DFTSZAMOL(const Value& arg) {
  const int ft = formPos(kOsszeg), dev = formPos(kDevertek), rate = formPos(kDevszorz);
  const int cur = formPos(kDeviza), sdev = formPos(kSzdeviza);
  if (!ft || !dev || !rate) return argOr(arg, false);
  const Value forint = money(rt::money::times(num(rate), num(dev)), accountDecimals());
  if (num(ft) == 0 || form::NLASTKEY().numberOr(0) != 3) {
    const bool sameCurrency =
        !sdev || rt::alltrim(text(sdev)).empty() || textEquals(cur ? text(cur) : std::string(), text(sdev));
    if (sameCurrency) formSet(ft, forint);
  }
  return argOr(arg, false);
}

bool SZDEVVALT() {
  if (activeChanged()) {
    if (const int r = formPos(kSzdevsz)) formSet(r, Value::number(0, 5));
    if (const int a = formPos(kSzdevert)) formSet(a, Value::number(0, 2));
  }
  return true;
}

bool DSZFTSZAMOL(const Value& arg) {
  if (!activeChanged()) return argOr(arg, false);
  const int ft = formPos(kOsszeg), dev = formPos(kDevertek), rate = formPos(kDevszorz);
  const int cur = formPos(kDeviza), scur = formPos(kSzdeviza), sdev = formPos(kSzdevert),
            srate = formPos(kSzdevsz);
  if (!ft || !dev || !rate || !sdev || !srate) return argOr(arg, false);
  const double forint = rt::roundHalfAway(rt::money::times(num(srate), num(sdev)), accountDecimals());
  const std::string c = cur ? text(cur) : std::string(), s = scur ? text(scur) : std::string();
  if (!textEquals(c, s)) {
    formSet(ft, Value::number(forint, accountDecimals()));
    if (std::fabs(num(dev)) >= 0.01) formSet(rate, Value::number(rt::money::quotient(forint, num(dev), 5), 5));
  } else {
    if (!rt::money::same(num(rate), num(srate))) formSet(srate, Value::number(num(rate), 5));
    if (!rt::money::same(num(dev), num(sdev))) formSet(sdev, Value::number(num(dev), 2));
  }
  return argOr(arg, false);
}

bool FTDSZAMOL(const Value& arg) {
  const int ft = formPos(kOsszeg), dev = formPos(kDevertek), rate = formPos(kDevszorz);
  if (ft && dev && rate && std::fabs(num(rate)) >= 0.01) formSet(dev, Value::number(rt::money::quotient(num(ft), num(rate), 2), 2));
  return argOr(arg, true);
}

namespace {

// The forint value of the document: currency amount × rate, or the settlement currency's value
// when that currency is the own account's one and the document's currency is not. `floor`: the
// settlement value is taken only above it (negative: always).
double documentForint(double floor) {
  const int dev = formPos(kDevertek), rate = formPos(kDevszorz), cur = formPos(kDeviza);
  const int scur = formPos(kSzdeviza), sdev = formPos(kSzdevert), srate = formPos(kSzdevsz);
  const int places = accountDecimals();
  double forint = rt::roundHalfAway(rt::money::times(num(dev), num(rate)), places);
  const std::string account = ownAccountCurrency();
  if (!rt::alltrim(account).empty() && scur && sdev && srate) {
    const std::string c = cur ? text(cur) : std::string(), s = text(scur);
    if (!textEquals(c, account) && !rt::alltrim(s).empty() && textEquals(s, account)) {
      const double second = rt::roundHalfAway(rt::money::times(num(sdev), num(srate)), places);
      if (floor < 0 || rt::money::compare(std::fabs(second), floor) > 0) forint = second;
    }
  }
  return forint;
}

}  // namespace

bool DFTDSZAMOL(const Value& arg) {
  if (const int ft = formPos(kOsszeg)) formSet(ft, Value::number(documentForint(0.1), accountDecimals()));
  return argOr(arg, true);
}

bool DDEVSZAMOL(const Value& arg) {
  const int ft = formPos(kOsszeg), dev = formPos(kDevertek), rate = formPos(kDevszorz);
  if (ft && dev && rate && num(rate) != 0)
    formSet(dev, Value::number(rt::money::quotient(num(ft), num(rate), accountDecimals()), accountDecimals()));
  return argOr(arg, true);
}

bool BKDEVFT() {
  const int ft = formPos(kOsszeg);
  if (!ft) return true;
  const double forint = documentForint(-1);
  if (activeChanged() || rt::money::compare(std::fabs(rt::money::sub(num(ft), forint)), 0.01) > 0) formSet(ft, Value::number(forint, accountDecimals()), false);
  return true;
}

bool BKSZDEVFT() {
  const int ft = formPos(kOsszeg), sdev = formPos(kSzdevert), srate = formPos(kSzdevsz);
  if (!ft || !sdev || !srate || std::fabs(num(sdev)) < 0.01 || settlementRateFixed()) return true;
  const double rate = rt::money::quotient(num(ft), num(sdev), 5);
  if (activeChanged() || rt::money::compare(std::fabs(rt::money::sub(num(srate), rate)), 0.02) > 0) formSet(srate, Value::number(rate, 5), false);
  return true;
}

VAB_REGISTER(bank_currency_arith) {
  rt::registerFunction("DFTSZAMOL", [](rt::Args a) { return Value(DFTSZAMOL(a[1])); }, 0, 1);
  rt::registerFunction("SZDEVVALT", [](rt::Args) { return Value(SZDEVVALT()); }, 0, 0);
  rt::registerFunction("DSZFTSZAMOL", [](rt::Args a) { return Value(DSZFTSZAMOL(a[1])); }, 0, 1);
  rt::registerFunction("FTDSZAMOL", [](rt::Args a) { return Value(FTDSZAMOL(a[1])); }, 0, 1);
  rt::registerFunction("DFTDSZAMOL", [](rt::Args a) { return Value(DFTDSZAMOL(a[1])); }, 0, 1);
  rt::registerFunction("DDEVSZAMOL", [](rt::Args a) { return Value(DDEVSZAMOL(a[1])); }, 0, 1);
  rt::registerFunction("BKDEVFT", [](rt::Args) { return Value(BKDEVFT()); }, 0, 0);
  rt::registerFunction("BKSZDEVFT", [](rt::Args) { return Value(BKSZDEVFT()); }, 0, 0);
}

}  // namespace vab::finance::bank
