// The values the sales evaluations show for the invoice record a list stands on: the line sums
// of an invoice before and after VAT and line discount, the cash-rounded total and its cash part,
// the customer's town, the invoice/delivery-note marker and the order-mode letter.
//
// Each works on the current record of the selected table and leaves the task's work areas as it
// found them; every one is registered under its own name (the ones without side effects as
// pure), so column and criteria blocks reach them by name. The payment-mode short form (SLEFT)
// lives with the finance helpers.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// SZBRUTTOE(x, nWhich): for the current invoice header, 1 the net value of its lines, 2 the
// gross value, 3 the net value after the line discounts, 4 the gross value after them, in whole
// forints. Deleted lines and lines discounted by 100 % or more count in none of the four. The
// sums of the last invoice asked are kept in the calling window, so the four columns of a row
// read its lines once; another invoice number reads anew. Any other nWhich gives 0.
double SZBRUTTOE(int which);
// Forgets the calling window's kept sums: a list does so at the start of each pass, so an
// invoice edited since the last pass is read again.
void forgetInvoiceValues();

// KPSZLAERT: the signed total (credit-note sign times the absolute field 12), cash-rounded when
// the payment mode (field 10) is "KP ".
double KPSZLAERT();
// KPSZLAKP: the cash part of a "KP " sale: KPSZLAERT less the meal-voucher amount held as text
// in field 8; 0 for any other payment mode.
double KPSZLAKP();

// SZHELYSEG: the customer's town (the address up to its first "|") in 15 characters. On a line
// table (alias containing "TET") the customer is the one of the line's header (SZLATET: szlafej,
// else szallfej); on a header its field 5. No customer code: blanks; an unknown code: the
// look-up's " Hibás kód !".
std::string SZHELYSEG();
// PSZHELYSEG: the same town from field 6 of the current partner record; blanks on any other
// table or an empty address.
std::string PSZHELYSEG();

// SZLA_SZALL: "1" when the current header has an invoice date (field 3), "2" when it has none
// (a delivery note kept among the invoices). FSZLA_SZALL: the same for the header of the current
// invoice line.
std::string SZLA_SZALL();
std::string FSZLA_SZALL();

// NOPASZMEGRTIP: the order-mode letter of the current header: the first character of the
// reference (field 7) in upper case when it is a letter, "A" when it is a digit, else a blank.
std::string NOPASZMEGRTIP();

// The town part of an address, padded or cut to 15 characters.
std::string townOf(const std::string& address);

}  // namespace vab::evaluations
