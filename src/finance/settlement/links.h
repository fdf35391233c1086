// Invoice-payment links: the one routine that writes, tests and removes the links between a
// payment voucher (bank document "B" or cash voucher "P") and the invoices it pays, and the test
// whether a cash or bank document may still be changed freely.
//
// Links of sales invoices ("+") live in KSZAMBAN, of supplier invoices (anything else) in
// BSZAMBAN; four fields: invoice number, bank document serial, value in the invoice's currency,
// cash voucher number. Both routines are registered under their names; NAPDELL1 as pure.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::settle {

// KAPOCS(cDir, xInvoices, xVoucher, aValues, nMode, cKind, cCurrency, aGiven).
//  mode 1: appends one link per invoice of the array xInvoices with the value of aValues (the
//          voucher's currency; converted values are written back into the array). Each link is
//          written under the invoice header's record lock after the invoice's paid total was read
//          again: a value past the open amount (beyond the settled-state tolerance, absolute
//          values) is cut to what is open, nothing is linked when nothing is open; such a
//          position is named to the user and the result is false. Under FIZLEHETTOBB an excess
//          on a sales invoice (confirmed in the selection) passes. A voucher in one foreign
//          currency for an invoice in another without a value in aGiven is refused, both
//          currencies named. A failed lock or append stops the series: false, the invoices left
//          are named.
//  mode 2: false (the refusal said) when the voucher has links in either link table.
//  mode 3: removes the voucher's links (all, or those to the invoice xInvoices); false when a
//          link record could not be locked.
//  any other mode: true, nothing done.
// Every change drops this process's cached paid amounts.
bool KAPOCS(const rt::Value& dir, const rt::Value& invoices, const rt::Value& voucher, const rt::Value& values,
            const rt::Value& mode, const rt::Value& kind = {}, const rt::Value& currency = {},
            const rt::Value& given = {});

// NAPDELL1(dDate, xPosted, xKeep): true when the document may no longer be changed freely. A
// non-empty xKeep gives false; without xPosted (NIL) the date on or before the last ledger
// closing (UTZARDAT) gives true; otherwise a non-empty posting mark gives true.
bool NAPDELL1(const rt::Value& date, const rt::Value& posted = {}, const rt::Value& keep = {});

}  // namespace vab::finance::settle
