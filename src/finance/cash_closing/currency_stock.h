// The foreign-currency stock of the currency desks. Every voucher of a currency carries, in the
// optional PTARFEJ fields PTDKESZL and the one right after it, the desk's currency stock after it
// and that stock's forint value; receipts bring currency in at their own rate, expenses take it
// out at the running average rate (forint value / stock), and an expense's rate is that average.
//
// PTDEVKESZL finds the last voucher of the currency whose stock is stored, walks on from it and
// fills in what is missing (in revaluation: rewrites everything), PTDEVKUJRA rewrites every later
// voucher after one was changed or deleted. Both work on PTARFEJ as the current work area,
// positioned on the voucher in hand, and leave it there, in its index order, with that record
// locked: each write adds the lock of its own record and releases only that one, so a lock the
// caller holds (the voucher in hand, a record of a save in progress) stays held. One walk per
// currency runs at a time, across workstations (CurrencyWalkHold); a save holds the same hold
// from its stock computation to its commit, so two stations' vouchers add up.
#pragma once

#include <memory>
#include <string>

#include "finance/tables/walk_holds.h"
#include "platform/rt/value.h"

namespace vab::finance::closing {

// {1 currency stock, 2 forint value, 3 average rate}.
struct CurrencyStock {
  double stock = 0;
  double forint = 0;
  double rate = 0;  // ROUND(forint / stock, 5); 0 while the stock is 0
  // False when the walk could not run (its currency held elsewhere and the user gave up, or no
  // table in hand): nothing was written, the figures are not the desk's.
  bool ok = true;

  rt::Value value() const;  // the array {stock, forint value, rate}
};

// The average rate of a stock: ROUND(forint / stock, 5), 0 for a zero stock.
double averageRate(double stock, double forint);
// The forint amount of one voucher: ROUND(amount * rate, 2), exact on the decimals.
double forintOf(double amount, double rate);

// PTDEVKESZL(cDev, nMod, nKeszlPos, nPlusz, lAtert, lCsakKeszl, nWork).
// nMod 1: the voucher in hand is new (the walk runs from the last record back; its end mark is
// the record count plus nPlusz, empty 0); any other value: an existing voucher (the end mark is
// its record). lAtert: rewrite the figures of every voucher walked, to the end, with a progress
// window; lCsakKeszl: expenses keep their rates; nWork: the work area of a work table whose
// field 1 names the vouchers in walking order (0: PTARFEJ in index order 1).
CurrencyStock PTDEVKESZL(const std::string& cDev, int nMod, int nKeszlPos, const rt::Value& nPlusz = {},
                         bool lAtert = false, bool lCsakKeszl = false, int nWork = 0);

// PTDEVKUJRA(cDev, nKeszlPos, lTorolt): every later voucher of the currency rewritten from the
// voucher in hand on (lTorolt: it has just been deleted, the voucher before it is the base).
CurrencyStock PTDEVKUJRA(const std::string& cDev, int nKeszlPos, bool lTorolt = false);

// The stock of the currency before the voucher in hand: the stored figures of the nearest earlier
// voucher of the currency in index order 1 ({0, 0, 0} when none). A modified voucher's own
// figures are this plus the voucher itself.
CurrencyStock stockBefore(const std::string& cDev, int nKeszlPos);

// One walk per currency at a time, across the workstations of the data directory: held from
// construction to destruction; a task that holds it already nests. Waits while another task or
// station holds it, asking the user after a while whether to go on waiting. `area`: the work
// area of the voucher table (0: the current one), whose directory keeps the hold's file.
class CurrencyWalkHold {
 public:
  explicit CurrencyWalkHold(const std::string& cDev, int area = 0);
  ~CurrencyWalkHold() = default;
  CurrencyWalkHold(const CurrencyWalkHold&) = delete;
  CurrencyWalkHold& operator=(const CurrencyWalkHold&) = delete;
  bool held() const { return hold_.held(); }

 private:
  WalkHold hold_;
};

// PBDEVKELL: the vouchers of one currency desk with the stock stored on each; F5/F6 recompute
// from the voucher under the cursor on (PBDEVUSZ).
void PBDEVKELL();
// PBDEVUSZ(cDev, nKeszlPos, lCsakKeszl, nWork): the recomputation of the stock check list's keys,
// from the voucher in hand on (revaluation; rates too unless stock only), after the question and
// the period and posting tests.
void PBDEVUSZ(const std::string& cDev, int nKeszlPos, const rt::Value& lCsakKeszl, int nWork);

}  // namespace vab::finance::closing
