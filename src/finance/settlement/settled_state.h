// The settled state (codes 2 to 6 of SZAMLAL) and the date of financial settlement of invoices,
// derived from their payment links, and the one write of a state into an invoice header.
//
// Sales invoices ("+"): SZLAFEJ, state field 13, date field 18; supplier invoices (anything
// else): BSZLAFEJ, state field 16, date field 19. Registered under their names.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// SZKESZALL(aInvoices, cDir, dDefault, nAmount): recomputes state and settlement date of every
// non-empty invoice number of the array from its links. No link: 2 (6 when nAmount is a number
// below 0.1 in absolute value), empty date. Covered (ABS(ABS(paid) - ABS(due)) below the
// tolerance, both rounded to the amount's decimals): 6 with the latest payment date when every
// bank payment is dated, else 4 (no date known) or 5 with the latest date. Not covered: 3
// without a known date, else 5 with an empty date. A bank document BANKBIZ no longer holds
// counts as undated. Each header is written under its record lock (SZAMKESZ).
void SZKESZALL(const rt::Value& invoices, const rt::Value& dir, const rt::Value& dDefault = {},
               const rt::Value& amount = {});

// SZAMKESZ(xInvoice, nState, cDir, dSettled): writes the state (and the date, when dSettled is
// a date, also an empty one) into the invoice header under its record lock; false when the
// invoice is not found or its record cannot be locked (nothing written then).
bool SZAMKESZ(const rt::Value& invoice, const rt::Value& state, const rt::Value& dir, const rt::Value& settled = {});

// The tolerance of the cover test for an invoice currency: 0.5 for forints (empty or "HUF"),
// 0.05 for a foreign currency (0.009 when the user firm name begins with FEMUS), worked out once
// a run.
double settleTolerance(const rt::Value& currency);

// The amount due of the invoice header that is the current record of the selected table, in the
// invoice's currency (forints for a forint invoice), the advance deduction of a sales invoice
// taken off; `currency` receives the invoice's currency code ("" for forints).
double amountDue(bool sales, std::string* currency = nullptr);

// Forgets the values kept for the run (the tolerance), as a new start would.
void resetSettleCaches();

}  // namespace vab::finance::settle
