// The day accounts of the cash book: each day of a date range closed with its total and its
// balance, the balance of every closed day kept, and after the voucher table the average of the
// daily balances and the summary of the period from the closing record.
#include <cstdint>

#include "finance/cash_closing/cash_book.h"
#include "finance/cash_closing/cash_book_run.h"
#include "platform/rt/dates.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"

namespace vab::finance::closing {

using rt::Value;

namespace cash_book_detail {
namespace {

void sayAmount(double row, double col, double amount) { R_SAY(row, col, Value::number(amount, 2), Value(kAmountPic)); }

// A rule of `length` columns after the text just printed: drawn, or of "═" characters.
void ruleAfter(const CashBookRun& run, double row, int length) {
  const double col = R_P_COL().numberOr(0) + 1;
  if (run.graphic) RVONAL(Value(2), length, row, Value::number(col));
  else R_SAY(row, col, Value(rt::replicate("═", length)));
}

// Rounds units / divisor half away from zero.
int64_t roundedDivision(__int128 units, __int128 divisor) {
  const __int128 a = units < 0 ? -units : units;
  const __int128 q = (2 * a + divisor) / (2 * divisor);
  return static_cast<int64_t>(units < 0 ? -q : q);
}

// The sum of elements 2..n in fillér (a day not closed takes the day before's balance) and the
// number of days.
struct BalanceSum {
  int64_t cents = 0;
  int days = 0;
};
BalanceSum balanceSum(const std::vector<Value>& balances) {
  BalanceSum s;
  if (balances.size() < 2) return s;
  double previous = balances[0].numberOr(0);
  for (size_t i = 1; i < balances.size(); ++i) {
    if (balances[i].isNumeric()) previous = balances[i].asNumber();
    s.cents += rt::money::units(previous, 2);
  }
  s.days = static_cast<int>(balances.size() - 1);
  return s;
}

void closeDay(CashBookRun& run) {
  const std::string day = rt::dtoc(run.currentDay);
  code(5);
  double row = nextRow();
  R_SAY(row, 2, Value(day + " összesen"));
  code(6);
  ruleAfter(run, row, 42);
  code(5);
  sayAmount(row, 64, run.day[0]);
  sayAmount(row, R_P_COL().numberOr(0), run.day[1]);
  if (run.foreign) {
    sayAmount(row, R_P_COL().numberOr(0), run.day[2]);
    sayAmount(row, R_P_COL().numberOr(0), run.day[3]);
    run.forintRun[0] = rt::money::add(run.forintRun[0], run.day[2]);
    run.forintRun[1] = rt::money::add(run.forintRun[1], run.day[3]);
    run.day[2] = run.day[3] = 0;
  }
  code(6);

  run.running = rt::money::sub(rt::money::add(run.running, run.day[0]), run.day[1]);
  code(5);
  row = nextRow();
  R_SAY(row, 2, Value(day + " egyenleg"));
  code(6);
  ruleAfter(run, row, 28);
  code(5);
  code(7);
  sayAmount(row, 50, run.running);
  code(6);
  code(8);

  const int64_t index = run.currentDay.julian() - run.from.asDate().julian() + 1;
  if (index >= 1 && index < static_cast<int64_t>(run.dailyBalances.size()))
    run.dailyBalances[static_cast<size_t>(index)] = Value::number(run.running, 2);
  ++run.dayBlocks;
}

}  // namespace

void dayStep(CashBookRun& run, const rt::Date& date) {
  if (run.currentDay.empty()) run.currentDay = date;
  const bool range = run.dateMode && run.to.isDate() && run.from.asDate() < run.to.asDate();
  // A day with vouchers is closed whatever its vouchers add up to (a day of 1,000 and -1,000
  // stands under its own date).
  if (range && date != run.currentDay && run.dayVouchers > 0) {
    closeDay(run);
    run.day[0] = run.day[1] = 0;
    run.dayVouchers = 0;
    run.currentDay = date;
  }
}

void closeTable(CashBookRun& run) {
  const double row = nextRow();
  if (run.graphic) {
    RVONAL(Value(2), 90 + run.widen, row, Value(2));
    R_P_ROW(Value::number(row));
  } else {
    R_SAY(row, 2, Value(rt::replicate("═", 90 + run.widen)));
  }
  if (R_P_ROW().numberOr(0) >= RPMAXROW()) newPage(run, true);
}

void averageAndSummary(CashBookRun& run) {
  if (run.dayBlocks > 0) {
    const BalanceSum s = balanceSum(run.dailyBalances);
    const double row = nextRow();
    R_SAY(row, 2, Value("Napi egyenlegek átlaga :"));
    code(5);
    code(7);
    const int64_t average = s.days > 0 ? roundedDivision(s.cents, static_cast<__int128>(s.days) * 100) : 0;
    sayAmount(row, 50, static_cast<double>(average));
    code(6);
    code(8);
    if (run.lastRate != 0) {
      R_SAY(row, R_P_COL().numberOr(0) + 2, Value(run.currency));
      R_SAY(row, 120, Value(rt::str(run.lastRate, 10, 5)));
      code(5);
      code(7);
      // rate (5 decimals) x balance sum (2 decimals) / days, to a whole forint.
      const __int128 product = static_cast<__int128>(rt::money::units(run.lastRate, 5)) * s.cents;
      const int64_t forint = s.days > 0 ? roundedDivision(product, static_cast<__int128>(s.days) * 10000000) : 0;
      sayAmount(row, 30, static_cast<double>(forint));
      code(6);
      code(8);
      R_SAY(row, R_P_COL().numberOr(0) + 2, Value("HUF"));
    }
    R_SAY(nextRow(), 2, Value(""));
  }

  table::WorkArea* w = table::workAreas().currentArea();
  auto field = [&](int n) { return w ? w->fieldGet(n).numberOr(0) : 0.0; };
  double row = nextRow();
  R_SAY(row, 2, Value("Kezdő pénzkészlet :"));
  code(5);
  sayAmount(row, 50, field(3));
  code(6);
  row = nextRow();
  R_SAY(row, 2, Value("Forgalom összesen :"));
  code(5);
  sayAmount(row, 50, rt::money::sub(field(4), field(5)));
  code(6);
  sayAmount(row, 64, field(4));
  sayAmount(row, R_P_COL().numberOr(0), field(5));
  if (run.foreign) {
    run.forintRun[0] = rt::money::add(run.forintRun[0], run.day[2]);
    run.forintRun[1] = rt::money::add(run.forintRun[1], run.day[3]);
    sayAmount(row, 92, run.forintRun[0]);
    sayAmount(row, R_P_COL().numberOr(0), run.forintRun[1]);
  }
  row = nextRow();
  R_SAY(row, 2, Value("Záró  pénzkészlet :"));
  code(5);
  sayAmount(row, 50, field(6));
  code(6);
}

}  // namespace cash_book_detail

double dailyAverage(const std::vector<Value>& balances) {
  const auto s = cash_book_detail::balanceSum(balances);
  return s.days > 0 ? static_cast<double>(s.cents) / 100.0 / s.days : 0;
}

}  // namespace vab::finance::closing
