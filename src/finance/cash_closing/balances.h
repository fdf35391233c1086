// Desk balances and turnover: the current balance of every cash desk (the closing balance of
// its last closing plus the receipts and minus the expenses after it) and, for one desk, its
// turnover since that closing with the running balance, each day's closing balance and the
// daily average balance. Both screens only read PENZTAR, PNAPLO and PTARFEJ.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// One desk row of the balance window.
struct DeskBalance {
  double code = 1;          // PTKOD
  std::string name;         // PTNEV as stored
  double balance = 0;       // summed exactly to the fillér
  std::string currency;     // PTDEV
  rt::Value bound;          // the last closing's PNZDATUM: a date, or a voucher number; empty without one
  bool closed = false;      // a closing of the desk was found
  // The turnover rows, an array of arrays: {label, date text, amount, signed amount} while
  // unprepared; PTFORG turns amounts into text and adds each day's closing balance (element 5).
  rt::Value turnover = rt::Value::array();
};

struct DeskBalances {
  std::vector<DeskBalance> desks;
  bool singleDesk = false;      // PENZTAR held no live desk: one "Házipénztár" row takes everything
  bool currencyColumn = false;  // VANDEVPENZ(): several desks and one of them in a currency
  bool numberRegister = false;  // the register's bounds are voucher numbers
};

// The desk row a voucher of desk code `code` counts for: the only row in single-desk mode; else
// the row whose code equals it (0 counting as 1); else the first row. -1 when there is no row.
int deskRowFor(const DeskBalances& b, const rt::Value& code);

// Steps of PTEGYENL without the window: the desks, their last closings and every live voucher
// after its desk's last closing. A progress window runs over the vouchers when `progress`.
DeskBalances collectBalances(bool progress = false);

// The turnover rows of one desk prepared in place (sorted by date, amounts and running balance
// as text, each day's closing balance, the average row appended); returns the daily average in
// whole units. Rows prepared already are only sorted, and the average row's value is returned.
double prepareTurnover(const rt::Value& rows);

// PTFORG(aSor, cNev): the turnover window of one desk (F4 of the balance window).
void PTFORG(const rt::Value& rows, const rt::Value& name);

// PTEGYENL(): the menu entry; the balance of every desk, F4 the turnover of the row's desk.
void PTEGYENL();

}  // namespace vab::finance::closing
