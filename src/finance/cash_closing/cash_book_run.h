// What the parts of one cash book print share: the run's state (totals of the day being
// accumulated, the running balance, the balances of the closed days, the counts for the
// cash-check sheet) and the page routines. One value per call of PKONYV, never program-wide.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"

namespace vab::finance::closing::cash_book_detail {

inline constexpr const char* kAmountPic = "999,999,999.99";
inline constexpr const char* kFont = "12.Courier New CE";

struct CashBookRun {
  rt::Value from, to;          // the period: dates, or voucher numbers
  bool dateMode = true;
  bool graphic = true;         // SMGrafic as this run uses it
  bool separator = false;      // a rule and the voucher total after every voucher
  std::string deskName;
  std::string currency = " Ft";
  bool foreign = false;
  int widen = 0;               // 38 for a foreign-currency desk
  std::vector<std::string> denominations;
  rt::Value headerDate;
  int page = 1;
  double running = 0;          // the cash after the last closed day
  double day[4] = {0, 0, 0, 0};  // receipts, expenses; their forint values (foreign desks)
  double forintRun[2] = {0, 0};
  std::vector<rt::Value> dailyBalances;  // date mode: [0] opening, [d - from + 1] end of day d
  rt::Date currentDay;
  int dayVouchers = 0;         // vouchers in the day being accumulated
  int dayBlocks = 0;           // days closed
  int receipts = 0, expenses = 0;
  double lastRate = 0;
};

// Control code n of the printer through PRINTCODES.
void code(int n);
// The next print row.
double nextRow();
// A new page: graphic closes the page and opens the next with its segment, text ejects; then the
// header with or without its column headings.
void newPage(CashBookRun& run, bool noHeadings);

// The day bookkeeping of a voucher record (or of the end of the selection: `date` empty).
void dayStep(CashBookRun& run, const rt::Date& date);
// After the voucher loop: the closing rule, a new page when the page is full.
void closeTable(CashBookRun& run);
// After the work area is back on the closing record: the average and the period summary.
void averageAndSummary(CashBookRun& run);
// The cash-check sheet.
void cashCheckSheet(CashBookRun& run);

}  // namespace vab::finance::closing::cash_book_detail
