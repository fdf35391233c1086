// Cash-desk closings and their register: a desk's period closed by date range (PENZZAR) or every
// desk closed by voucher-number range (PENZZARS) into one record each of the register PNAPLO,
// and the register's browse (PNAPLO_LST) with the deletion of a desk's last closing (PN_TOROL).
//
// A closing record is written under the register's file lock, the lock the voucher save takes
// for its closing check: under it the desk's last closing is read again (changed since the form:
// a message, nothing written), the period is totalled again, the record appended and committed,
// and only then is the lock let go. A voucher saved meanwhile is in the closing or refused.
//
// The register's two bound fields hold dates (closings by date) or voucher numbers of the
// voucher number's own type (N, or C when numbers are text); every reader here takes them in
// their own type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// ClosingTotals: receipts, expenses and the net change (receipts - expenses), exact to the fillér.
struct ClosingTotals {
  double receipts = 0;
  double expenses = 0;
  double net = 0;
};

// PZAR(dTol, dIg, nPenztar): the vouchers dated dTol..dIg (of the desk with several desks).
ClosingTotals PZAR(const rt::Value& from, const rt::Value& to, const rt::Value& desk);
// PZARS(first, last, nPenztar): the vouchers numbered first..last in key order.
ClosingTotals PZARS(const rt::Value& first, const rt::Value& last, const rt::Value& desk);

// PZUTAZON(nPenztar, @nNyito): the last closed voucher number of the desk (its balance into
// *opening); without a closing the desk's first live voucher number minus 1 (text numbers: an
// empty text, the range then starts at the desk's first voucher), 0 without vouchers.
rt::Value PZUTAZON(const rt::Value& desk, rt::Value* opening = nullptr);
// The first voucher number of the range after `lastClosed`: lastClosed + 1 for numbers; for
// text numbers the desk's next live voucher in key order (NIL when there is none).
rt::Value rangeStart(const rt::Value& desk, const rt::Value& lastClosed);
// PBKERES(nPenztar): the desk's highest live voucher number; NIL when it has none.
rt::Value PBKERES(const rt::Value& desk);
// PBVAN(number, nPenztar): a voucher of that number exists. When not, `proposed` (when given)
// receives the desk's highest number and the message "A <n> számú  bizonylat nem létezik !" is
// shown.
bool PBVAN(const rt::Value& number, const rt::Value& desk, rt::Value* proposed = nullptr);

// The kind of the register's bounds: 'D' dates, 'N' numbers, 'C' text numbers, 0 no register.
char registerKind();

// What a closing appends.
struct ClosingRecord {
  rt::Value desk;        // the desk code (0 with a single desk)
  std::string currency;  // written with several desks only
  rt::Value from, to;    // the bounds, dates or voucher numbers
  bool byNumber = false;
  // The desk's last closing as the form saw it: its record (0: none) and balance.
  uint32_t seenRecord = 0;
  double seenBalance = 0;
};

enum class ClosingWrite { Written, Changed, Busy, Failed };

// The desk's last closing: its record (0 when none), bound and balance.
struct LastClosing {
  uint32_t record = 0;
  rt::Value bound;
  double balance = 0;
};
LastClosing lastClosingOf(const rt::Value& desk);

// Writes one closing record under the register's file lock as the header comment says; the
// record's totals into *written when given. Changed and Busy say so to the clerk.
ClosingWrite writeClosing(const ClosingRecord& rec, ClosingTotals* written = nullptr, uint32_t* record = nullptr);

// The menu entries.
void PENZZAR();
void PENZZARS();
void PNAPLO_LST();
// PN_TOROL(pnaplo): deletes the register's current record when it is its desk's last closing.
void PN_TOROL(const rt::Value& desc);

}  // namespace vab::finance::closing
