// The currency arithmetic of the bank forms: while the user types, the forint amount, the
// amount in the document's currency with its rate and, with the second currency, the amount in
// the settlement currency with its rate are kept consistent by small routines called from the
// entries' WHEN and VALID blocks. They read and write the form's PRIVATE aGet (position n =
// position n of the bank table's field map, bank_tables.h) and show every value they change at once.
//
// Rounding: ROUND half away from zero; forint values to the own account's decimals (DKEREK of
// its number), rates to 5 decimals, the currency amount from a forint amount to 2 decimals.
// Every routine below is registered under its own name.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// ---- the open bank form's values ----

// `position` (a BankPos of bank_tables.h) when the open bank form's aGet reaches it and the open
// BANKBIZ's field map has it; 0 otherwise.
int formPos(int position);
// aGet[position] of the current task (NIL when there is none or it is out of range).
rt::Value formValue(int position);
// aGet[position] := v, and the entry bound to it shows it (GETSET; keepText leaves the text
// beside the entry as it is). Nothing for position 0.
void formSet(int position, const rt::Value& v, bool keepText = true);
// The active entry exists and reports its value changed.
bool activeChanged();
// The own account's decimals of forint amounts (DKEREK of the form's own account number).
int accountDecimals();
// The own account's currency (BANKDEVNEM: three blanks for a forint account).
std::string ownAccountCurrency();
// The SBANK rate field SDSZORZO of the own account is a number of 900 or more (the settlement
// rate is never recomputed then).
bool settlementRateFixed();
// Text comparison of the system: `a` equals `b` when it begins with it; a code of blanks counts
// as empty and equals every text.
bool textEquals(const std::string& a, const std::string& b);

// ---- the routines ----

// DFTSZAMOL(arg): forint amount := rate × currency amount, unless the form was left with PgDn
// and a forint amount is already filled in, or the settlement currency differs.
bool DFTSZAMOL(const rt::Value& arg = {});
// SZDEVVALT(): the settlement currency changed: its amount and rate are cleared.
bool SZDEVVALT();
// DSZFTSZAMOL(arg): from the settlement amount and rate: the forint amount and the document rate
// (settlement currency differs), else the document's amount and rate copied over.
bool DSZFTSZAMOL(const rt::Value& arg = {});
// FTDSZAMOL(arg): currency amount := forint amount ÷ rate (2 decimals).
bool FTDSZAMOL(const rt::Value& arg = {});
// DFTDSZAMOL(arg): forint amount := currency amount × rate, or from the settlement currency when
// that is the own account's currency (and the value is above 0.1).
bool DFTDSZAMOL(const rt::Value& arg = {});
// DDEVSZAMOL(arg): currency amount := forint amount ÷ rate (account's decimals).
bool DDEVSZAMOL(const rt::Value& arg = {});
// BKDEVFT(): the coding form's forint amount, written only when needed.
bool BKDEVFT();
// BKSZDEVFT(): the coding form's settlement rate := forint amount ÷ settlement amount.
bool BKSZDEVFT();

}  // namespace vab::finance::bank
