// Paid and open amount and sign of an invoice header, and the links of one invoice.
//
// FIZET, TELJ and ELOJEL work on the current record of the selected invoice header table
// (SZLAFEJ "K", BSZLAFEJ "B"); they only read and are registered as pure, BANKVISZ too. FIZET
// keeps the figures of the last invoice it computed per window (task); the cache is dropped when
// this process writes or removes links or states, and while the PRIVATE `lUjraSzam` exists it
// recomputes every time.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::settle {

// BANKVISZ(xInvoice, cDir, nCollect, cKind, lBooked, @aOther, @lOtherKind): the links of one
// invoice. nCollect NIL: their total; 1: the voucher numbers (aOther the values); other: the
// values (aOther the voucher numbers). cKind "B" bank links (default), "P" cash links, "M" all.
// lBooked (totals only): a bank link counts only when its bank document is on a statement or of
// kind "NBM". lOtherKind: with "B"/"P", whether the invoice also has links of the other kind.
rt::Value BANKVISZ(const rt::Value& invoice, const rt::Value& dir, const rt::Value& collect = {},
                   const rt::Value& kind = {}, const rt::Value& booked = {}, rt::Value* other = nullptr,
                   bool* otherKind = nullptr);

// FIZET(cKind, lCurrency, lPaid): the open (or, with lPaid, the paid) amount of the current
// invoice header as text, in forints or (lCurrency) in the invoice's currency, signed by ELOJEL.
std::string FIZET(const rt::Value& kind, const rt::Value& currency = {}, const rt::Value& paid = {});

// TELJ(cKind, lCurrency): the paid amount of the current invoice header as text, computed anew.
std::string TELJ(const rt::Value& kind, const rt::Value& currency = {});

// ELOJEL(): 1, -1 for a credit note (or a final invoice whose advance exceeds it, several
// advances allowed), 0 for a deleted record, of the current record of the selected table.
int ELOJEL();

// The paid amount of the current invoice header of the selected table as a number (the figure
// FIZET and TELJ format): sales (`sales`) or supplier, forints or currency.
double paidNow(bool sales, bool currency);

// Drops every window's cached FIZET figures (links or states changed in this process).
void dropPaidCache();

}  // namespace vab::finance::settle
