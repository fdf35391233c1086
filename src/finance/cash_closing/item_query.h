// The voucher item query (PTT_LEV): cash voucher items selected by criteria on the item and on its
// voucher, sorted, and browsed with the default, the receipt/expense or the net/VAT/gross columns.
// The criteria window opens again after each result until it is left with Esc. Every way out gives
// back the function keys, the deleted-record setting, the relation of the item table and the
// item table's title (changed only in the task's own view); the cycle's work table is erased.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::closing {

// The menu entry; any non-empty xMode selects the receipt/expense columns.
void PTT_LEV(const rt::Value& xMode = {});

// The criteria rows and the criteria window: {aFelt, row entries, window title, criteria text};
// aFelt is empty after Esc. nFirst goes to the list generator as its first argument.
rt::Value PTT_LEV2(const rt::Value& nFirst);

// Receipt (1) or expense (2) value of the current item: its amount when its voucher is of that
// kind, else 0; with lForint not empty in forints (the voucher's rate, an empty rate counting 1).
double PTERTEK(const rt::Value& nDirection, const rt::Value& lForint = {});

// Net (0), VAT (1) or gross (2) value of the current item: the VAT is the amount of the VAT item
// (ledger account "46…", text with "%") that follows it in the current order within the same
// voucher, 0 when none follows.
double PTTAFA(const rt::Value& nWhat);

// "I" when the current item's ledger account begins with a line of "BJCLIST.TXT", else "N";
// a non-empty xReset drops the list read and gives NIL.
rt::Value PTFOKKELL(const rt::Value& xReset = {});

}  // namespace vab::finance::closing
