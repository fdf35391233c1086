// Cash desks, number series, closed periods and the voucher currency: which desk a voucher
// belongs to, which series it numbers in, whether its date (or number) may still be booked after
// the desk's last closing, and the forint value of a currency voucher.
//
// Every routine is registered under its own name; each leaves the caller's work area as it
// found it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::cash {

struct ItemLayout;

// ---- desks and series ----

// PENZTARBE(lFtOnly, xAll, cBeKi): the chosen desk code; 99 for the entry of all desks; 0 on Esc;
// 1 when no menu is offered and a desk qualifies; NIL when none does; the number in
// "TERITO_J.TXT" when that file is found.
rt::Value PENZTARBE(const rt::Value& forintOnly = {}, const rt::Value& all = {}, const rt::Value& kind = {});
// SORSZGEN(nPenztar, cBeKi): the one-character series code, or "" for a series past "Z" (the
// caller refuses the voucher with SORSZHIBA's message).
std::string SORSZGEN(const rt::Value& desk, const rt::Value& kind);
// The message of a desk whose series lies past "Z".
std::string seriesRefusedText(const rt::Value& desk);
// BEKIKULON: receipts and expenses are numbered apart ("PTSORSZK.TXT" exists).
bool BEKIKULON();

// ---- closings ----

// PZUTDAT(nPenztar, @nEgyenleg): the desk's last closing as the register holds it (a date, or a
// voucher number in a voucher-range register); an empty date when the desk has none. The balance PNE goes
// into *balance when a closing was found.
rt::Value PZUTDAT(const rt::Value& desk, rt::Value* balance = nullptr);
// The voucher falls on or before that closing: its date (or, in a voucher-range register, its
// number). `closing` receives the closing found.
bool closedFor(const rt::Value& desk, const rt::Value& aGet, rt::Value* closing = nullptr);
// The refusal text of a voucher in a closed period.
std::string closedPeriodText(const rt::Value& closing);
// PDATELL(nPenztar): VALID of the voucher date (the current window's aGet): false, said, when
// the voucher falls into a closed period.
bool PDATELL(const rt::Value& desk, const rt::Value& aGet);
// PDATATTESZ(lAtad): the fulfilment date carried into the voucher date; always true.
bool PDATATTESZ(const rt::Value& aGet, bool lAtad);

// ---- currency ----

// VANDEVPENZ(cDev, @nPenztar): a foreign-currency desk exists (any with an empty code, else one
// of that currency, whose code goes into *desk).
bool VANDEVPENZ(const rt::Value& currency = {}, rt::Value* desk = nullptr);
// DEVSET: the code itself when it is a non-empty text, else "HUF".
std::string DEVSET(const rt::Value& currency);
// PTFT: the code is forint (empty or "HUF").
bool PTFT(const rt::Value& currency);
// PTDEVTOFT(rate, amount[, flag]): rate x amount, half away from zero, at the forint decimals of
// the cash module ("PTDKEREK.TXT" 0..2, else DEVKEREK's default); with the flag an empty rate
// counts as 1.
double PTDEVTOFT(double rate, double amount, bool emptyRateIsOne = false);
// The forint decimals PTDEVTOFT rounds to (fixed at the first use of the run).
int forintDecimals();
// PTDEVIR(lValtasKell, nSzlaOssz): the first item amount from a forint invoice total when asked,
// then the two footer totals. Always true.
// The layout is the window's (ItemLayout of voucher_items.h).
bool PTDEVIR(const rt::Value& aGet, const ItemLayout& l, const rt::Value& convert = {},
             const rt::Value& invoiceTotal = {});
// PDEVFELT(cDev, nJel): the rate field filled from the rate tables. Always true.
bool PDEVFELT(const rt::Value& aGet, const rt::Value& currency, int nJel);

namespace desks_detail {
void resetForTests();          // the remembered menu position forgotten
void resetCurrencyForTests();  // the forint decimals and the rates set forgotten
}

}  // namespace vab::finance::cash
