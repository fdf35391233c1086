// The currency stock of the firm's own foreign-currency bank accounts, kept at weighted average
// cost on the bank documents themselves: the optional BANKBIZ field BBDKESZL holds the account's
// currency stock after the document and the field right after it that stock's forint value.
// Money in adds its currency and forint amounts; money out takes its currency amount out at the
// running average rate (value / stock), which becomes its rate, its forint amount recomputed.
//
// BBDEVKESZL finds the last stocked document of the account in a statement and walks on from it
// (filling in what is missing), BBDEVKUJRA rewrites every later document of the account after one
// was changed or deleted. Both work on BANKBIZ as the current work area, positioned on the
// document in hand, and return with that record current, its order restored and its lock as the
// caller held it (the bank document window keeps its record locked while it is open). Every
// other record is locked alone, written and released.
//
// One account's stock is read and written under one hold (AccountStockHold) across the
// workstations of the data directory: a save holds it from its stock computation to the write of
// its own stock, so two stations' documents add up.
//
// Called by name, BBDEVKESZL and BBDEVKUJRA answer the array {stock, value, average rate}, or
// NIL when the walk could not run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "finance/tables/walk_holds.h"
#include "platform/rt/value.h"

namespace vab::finance::bank {

// {1 currency stock, 2 forint value, 3 average rate}.
struct BankStock {
  double stock = 0;
  double forint = 0;
  double rate = 0;  // ROUND(forint / stock, 5), kept while |stock| < 0.01
  // False when the walk could not run (no BANKBIZ in hand, the account held elsewhere and the
  // user gave up): nothing was written and the figures are not the account's.
  bool ok = true;

  rt::Value value() const;  // the array {stock, forint value, rate}
};

// The average after a stock change: ROUND(value / stock, 5) while |stock| >= 0.01, else `kept`.
double stockAverage(double stock, double forint, double kept);

// BBDEVOSSZ(cDev, @nRate, @nRatePos, @nForint): the currency amount of the current BANKBIZ
// record for an account in currency `accountCurrency`: fields 24/25 when the document's currency
// is exactly the account's, else the second-currency fields (by name; 0 where the table has
// none). The forint amount is BBOSSZEG, or when that is 0 the currency amount x rate rounded to
// the account's decimals.
double BBDEVOSSZ(const std::string& accountCurrency, double& rate, int& ratePos, double& forint);

// The change kind of a stock rewrite (BBDEVKUJRA) in the write unit's journals. Before a walk
// reads stocks, the rewrites that stopped runs left (a kill, a lost station) are made whole.
inline constexpr const char* kStockRewriteKind = "BBDEVKUJRA";

// A save that has itself just finished the stopped rewrites (with its own units, from one listing
// of the data directory) says so with this scope: while it lives, the walks of this thread do not
// list the directory for them again. No time enters: each save finishes them anew, and a rewrite
// of this thread left part way inside the scope ends it, so that the next walk repairs it.
class StoppedRewritesFinished {
 public:
  StoppedRewritesFinished();
  ~StoppedRewritesFinished();
  StoppedRewritesFinished(const StoppedRewritesFinished&) = delete;
  StoppedRewritesFinished& operator=(const StoppedRewritesFinished&) = delete;

 private:
  bool was_;
};

// BBDEVKESZL(cBankszla, nJel, nKeszlPos, nPlusz, nWork, lOwnRates). nJel: the window's mode
// (1 new: the pass ends at the record count plus nPlusz; with nPlusz empty or 0 and a current record,
// the pass ends before that record - the document just appended - whatever other stations
// appended after it; any other mode: the pass ends with the current record). nWork: the work
// area of the currency balance list (list mode from its current row). lOwnRates: every outgoing
// document keeps its own rate.
BankStock BBDEVKESZL(const std::string& cBankszla, int nJel, int nKeszlPos, const rt::Value& nPlusz = {}, int nWork = 0,
                     bool lOwnRates = false);

// BBDEVKUJRA(cBankszla, nKeszlPos, lDeleted): every later document of the account rewritten from
// the current one on (lDeleted: it has just been deleted, the stock before it is the base).
// The rewrite is journalled as one change: a run stopped part way is made whole at the next
// start of a stock routine on any station.
BankStock BBDEVKUJRA(const std::string& cBankszla, int nKeszlPos, bool lDeleted = false);

// SETBBDEVKESZL(cBankszla, nJel, nKeszlPos, nPlusz, lTypeX): the WHEN of the rate of an
// outgoing document: presets GET 25 from the stock (or, with NEMATLAGAR, from the account) and
// answers whether the rate may be typed (only "X" documents, only with lTypeX).
bool SETBBDEVKESZL(const std::string& cBankszla, int nJel, int nKeszlPos, const rt::Value& nPlusz, bool lTypeX);

// The position of BBDKESZL in the current BANKBIZ (0: no stock kept: the table lacks it or the
// field after it).
int stockFieldPos();

// One account's stock at a time, across the workstations of the data directory: held from
// construction to destruction; a task that holds it already nests. Waits while another task or
// station holds it, asking the user after a while whether to go on waiting. `area`: the work
// area of BANKBIZ (0: the current one), whose directory keeps the hold's file.
class AccountStockHold {
 public:
  explicit AccountStockHold(const std::string& cBankszla, int area = 0);
  ~AccountStockHold() = default;
  AccountStockHold(const AccountStockHold&) = delete;
  AccountStockHold& operator=(const AccountStockHold&) = delete;
  bool held() const { return hold_.held(); }

 private:
  WalkHold hold_;
};

// BBDEVKELL: the currency balance list of one own account (menu entry).
void BBDEVKELL();
// The records of the account's documents in statements (not deleted) in the list's order: the
// statement date, with `byDirection` ("BBATERTE.TXT") receipts before payments of a day, then
// the serial. On the current BANKBIZ, which keeps its record.
std::vector<rt::Value> balanceListRows(const std::string& cBankszla, bool byDirection);
// BBDEVUSZ(cBankszla, nKeszlPos, nWork, lStockOnly): F5/F6 of the list, from its current row on.
void BBDEVUSZ(const std::string& cBankszla, int nKeszlPos, int nWork, bool lStockOnly);

namespace stock_detail {
// Called before each record write of BBDEVKESZL/BBDEVKUJRA with the record number: tests stop a
// station there.
void setWriteHook(void (*hook)(uint32_t record));
}  // namespace stock_detail

}  // namespace vab::finance::bank
