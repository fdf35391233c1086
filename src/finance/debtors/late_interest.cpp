// Working-day corrections and the late-payment interest of one invoice header.
#include "finance/debtors/late_interest.h"

#include <string>
#include <vector>

#include "finance/debtors/switches.h"
#include "finance/settlement/late_interest.h"
#include "finance/settlement/paid_amount.h"
#include "finance/settlement/payments.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/holidays.h"

namespace vab::finance::debtors {

using rt::Date;
using rt::Value;

namespace {

// An argument counts when it is given, holds a value and is not false.
bool given(const Value& v) { return !v.isNil() && !(v.isLogical() && !v.asLogical()); }

Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : Date(); }

struct Payment {
  Date paid;     // corrected settlement date; empty when the document is not held or not settled
  double value;  // in the invoice's currency
};

// The invoice's bank and cash links in link order, each with its corrected settlement date.
std::vector<Payment> payments(const Value& number, const char* dir) {
  std::vector<Payment> out;
  Value values;
  bool cashToo = false;
  const Value banks = settle::BANKVISZ(number, Value(dir), Value(1), Value("B"), Value(), &values, &cashToo);
  auto add = [&out](const Value& docs, const Value& vals, bool bank) {
    if (!docs.isArray()) return;
    const auto& d = docs.asArray()->items;
    const auto* v = vals.isArray() ? &vals.asArray()->items : nullptr;
    for (size_t i = 0; i < d.size(); ++i) {
      const Date settled = bank ? dateOf(settle::BBTELJ(d[i])) : PBTELJ(d[i]);
      out.push_back({KORRTDAT(settled), v && i < v->size() ? (*v)[i].numberOr(0) : 0});
    }
  };
  add(banks, values, true);
  if (cashToo) {
    Value cashValues;
    const Value cash = settle::BANKVISZ(number, Value(dir), Value(1), Value("P"), Value(), &cashValues);
    add(cash, cashValues, false);
  }
  return out;
}

}  // namespace

bool UNNEP(Date d) { return SPECUNNEP(d); }

bool isWorkingDay(Date d) {
  const int dow = d.dow();
  return dow >= 2 && dow <= 6 && !UNNEP(d);
}

Date KORRFH(Date d) {
  while (!d.empty() && !isWorkingDay(d)) d = d + 1;
  return d;
}

Date KORRFIZDAT(Date d) {
  while (!d.empty() && !isWorkingDay(d)) d = d - 1;
  return d;
}

Date KORRTDAT(Date d) {
  if (d.empty()) return d;
  d = d - 1;
  return sales::variantOn("LVOGAP") ? KORRFIZDAT(d) : d;
}

bool KKAMATIS() {
  if (!util::markerFileFound("KKAMATIS.TXT")) return false;
  const Value answer = util::callIfExists(
      "RMESSAGEBOX", {Value(), Value(), Value("A vátható késedelmi kamat összegét is kéri a listára ?"), Value(), Value("IN")});
  const std::string a = rt::upper(answer.stringOr(""));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

Value KKAMAT(const Value& rowsArg, const Value& forintArg, const Value& todayArg, const Value& supplierArg) {
  const bool wantRows = given(rowsArg), forint = given(forintArg), toToday = given(todayArg);
  const bool supplier = given(supplierArg);
  auto nothing = [&] { return wantRows ? Value::array() : Value::number(0); };
  const int back = table::workAreas().current();
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return nothing();
  auto field = [w](int pos) { return pos >= 1 && pos <= w->fieldCount() ? w->fieldGet(pos) : Value(); };

  int curPos = 20;
  if (!supplier) curPos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  const Value number = field(1);
  const Date due = KORRFH(dateOf(field(supplier ? 5 : 4)));
  const Value partner = field(supplier ? 7 : 6);
  const double amount = field(12).numberOr(0);
  const Date settled = dateOf(field(supplier ? 19 : 18));
  const std::string currency = curPos > 0 ? std::string(rt::alltrim(field(curPos).stringOr(""))) : std::string();
  const double multiplier = curPos > 0 ? field(curPos + 1).numberOr(0) : 0;
  const bool foreign = !currency.empty() && currency != "HUF";
  // No due date, no lateness.
  if (due.empty()) return nothing();

  std::vector<Payment> paid = payments(number, supplier ? "-" : "+");
  table::workAreas().select(back);

  double total = 0;
  std::vector<Value> rows;
  std::string text;
  auto interest = [&](Date to, double base) {
    text.clear();
    return settle::KKAMATOSSZ(Value(due), Value(to), Value::number(base), partner, &text);
  };
  if (!paid.empty()) {
    for (const Payment& p : paid) {
      if (p.paid.empty() || p.paid <= due) continue;
      double i = interest(p.paid, p.value);
      if (forint && foreign) i = rt::roundHalfAway(rt::money::times(i, multiplier), 2);
      total = rt::money::add(total, i);
      if (wantRows)
        rows.push_back(Value::array({Value(p.paid), Value::number(static_cast<double>(p.paid.julian() - due.julian())),
                                     Value::number(p.value, 2), Value::number(i, 2), Value(text)}));
    }
    if (toToday) {
      table::workAreas().select(back);
      const double open = rt::parseNumber(rt::alltrim(settle::FIZET(Value(supplier ? "B" : "K"))));
      total = interest(rt::clock::today(), open);
    }
  } else if (!settled.empty()) {
    total = interest(settled, amount);
    if (wantRows)
      rows.push_back(Value::array({Value(settled), Value::number(static_cast<double>(settled.julian() - due.julian())),
                                   Value::number(amount, 2), Value::number(total, 2), Value(text)}));
  } else if (toToday) {
    total = interest(rt::clock::today(), amount);
  }
  table::workAreas().select(back);
  return wantRows ? Value::array(std::move(rows)) : Value::number(total, 2);
}

VAB_REGISTER(finance_debtors_late_interest) {
  using rt::Args;
  rt::registerFunction("UNNEP", [](Args a) { return Value(UNNEP(dateOf(a[1]))); }, 1, 1, true);
  rt::registerFunction("KORRFH", [](Args a) { return Value(KORRFH(dateOf(a[1]))); }, 1, 1, true);
  rt::registerFunction("KORRFIZDAT", [](Args a) { return Value(KORRFIZDAT(dateOf(a[1]))); }, 1, 1, true);
  rt::registerFunction("KORRTDAT", [](Args a) { return Value(KORRTDAT(dateOf(a[1]))); }, 1, 1, true);
  rt::registerFunction("KKAMATIS", [](Args) { return Value(KKAMATIS()); }, 0, 0);
  rt::registerFunction("KKAMAT", [](Args a) { return KKAMAT(a[1], a[2], a[3], a[4]); }, 0, 4);
}

}  // namespace vab::finance::debtors
