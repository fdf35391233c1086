// The open-item searches: from one invoice the vouchers that can still pay it, and from one
// voucher the invoices that it can still settle. Each lists its rows in a work table of its own
// ("WD" + time of day), browsed in the caller's task; F4 links the row through the voucher-side
// linking routines (the cash voucher's PB_PONT2, the bank document's BB_PONT2) for the smaller of
// the free value and what is still open, and the list stays open for the next row.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// The vouchers of partner `nPartKod` that run in the money direction of the invoice on the
// current record of the caller's invoice header table and have an unlinked remainder above
// 0.01. `cSzlaTip` "K" sales invoice, "B" supplier invoice; `cDev` the invoice currency (empty
// for forints; taken as given).
void TBIZKERES(const rt::Value& cSzlaTip, const rt::Value& xSzlaSzam, const rt::Value& nPartKod, const rt::Value& cDev);

// TBIZKERES on the current sales invoice of SZLAFEJ; an invoice settled already (state 6 or
// more) is refused with "A számla már teljesített !".
void KSTBIZKERES();

// The linkable value of the current PTARFEJ record: in `cDev` terms when it is given, else in
// forints (a currency voucher at its rate, rounded to PTDKEREK's decimals) less its rounding items.
double PTBIZERT(const rt::Value& cDev);

// The sum of the live rounding items ("Kerek…") of a cash voucher.
double PTKEREKITT(const rt::Value& number);

// The decimals of the forint value of a currency cash voucher: 2, or the number in
// "PTDKEREK.TXT" (read once per run; a file that holds no number from 0 to 6 leaves 2).
int PTDKEREK();

// What is linked already from a bank document (serial) and from a cash voucher (number),
// towards both invoice sides; an empty argument adds nothing.
double BIZFOGLERT(const rt::Value& bankSerial, const rt::Value& cashNumber);

// The invoices that the voucher on the current record of BANKBIZ (`cBizTip` "B") or PTARFEJ
// (any other letter) can still settle: the partner's sales invoices and, where supplier invoices
// are kept, supplier invoices in the voucher's money direction with an open amount above 0.01.
void TSZLAKERES(const rt::Value& cBizTip);

namespace search_detail {
// Forgets the PTDKEREK value of the run (tests).
void resetForTests();
}  // namespace search_detail

}  // namespace vab::finance::settle
