// Per-voucher values for the criteria and columns of the cash voucher lists and queries. Each is
// evaluated for the current record while a list, a browse or the query engine walks the table,
// so each leaves the caller's current work area, its order and its record as it found them.
// All are registered by name under the same names.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// A part of the voucher identifier PTAZON: `part` 1 the route code (characters 1-3), any other
// value the supplier code (10 characters from position 5). With `lookUp` empty the current
// record is a voucher header; with it set the current record is an item and the identifier is
// its header's.
std::string VUROAZON(const rt::Value& part, const rt::Value& lookUp = {});

// The yes letter of the current language when the current PTARFEJ voucher has a partner, settles
// partner accounts (PBIZFOLYO above 0) and its value is above what is linked to invoices; "N"
// otherwise. The value of a forint voucher is its amount less its rounding items ("Kerek…"), of a
// currency voucher the amount times the rate, rounded to 2 decimals.
std::string PBMARADVAN();

// The sum of the live items of the voucher on accounts beginning with 31, 44 or 45.
double PBIZFOLYO(const rt::Value& number);

// With a {from, to} pair: the from value when one of the current voucher's live items carries it
// as its job number, else blanks as wide as PTTEMASZAM; without a pair blanks at once.
std::string PTETMUNKA(const rt::Value& pair = {});

// The first job number among the current voucher's live items, else blanks.
std::string PTETMUNKAL();

// The partner name of the current voucher, with the first 20 characters of its first item's text
// when that text names an invoice ("szla" or "számla", exact case) and a settlement ("kiegy");
// padded or cut to the partner field's width + 15.
std::string PTSZLA();

// Field 1 (the voucher number) of PTARFEJ record `recNo`.
rt::Value PSZVISZ(const rt::Value& recNo);

// The picture of a ledger account number: "9" as many times as nFokszLen (9 when unset).
std::string FOKSZPIC();

}  // namespace vab::finance::closing
