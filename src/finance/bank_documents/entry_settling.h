// Settling invoices while a new bank document is entered: the defaults a new document takes from
// the invoices chosen before the window opened (entry outside a statement) or from the selection
// the window opens itself (entry inside a statement), the remark that names the invoices, the
// rounding difference kept for storing, and the cash-flow choice ("Pénzforgalom") of a document
// that settles no invoice. The links themselves are written when the document is stored.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// What the window hands over and gets back. `aGet` is the form's field array (position n holds
// field n of BANKBIZ) and is changed in place.
struct EntrySettling {
  rt::Value aGet;            // the form's field array
  std::string kind;          // position 3 as stored (4 characters, blank-padded)
  bool creditNotes = false;  // argument 6 of the window: the invoices settled are credit notes

  // Results.
  std::string side;             // invoice side letter: "K" sales, "B" supplier, "" none yet
  std::string invoiceCurrency;  // the first invoice's currency, "" for forint
  rt::Value rounding;           // OsszFt less the settled amounts; NIL while not computed
  rt::Value chosen;             // inside a statement: the selection made, for the save's links
  std::string partnerField;     // "PVEVOF" or "PSZALLF": the partner's ledger-account field
};

// Entry outside a statement with invoices chosen by the caller: `choice` is argument 3 of the
// window {kind, partner, settlement date, amounts, invoice numbers}. Sets positions 4, 6, 8, 9,
// 13, 15, 16 (and 9 for the "Folit-H" installation), the side letter, the invoice currency and
// the partner's ledger-account field.
void settleChosenInvoices(EntrySettling& s, const rt::Value& choice);

// A non-bank movement (kind ending in "NBM") entered outside a statement with invoices: the
// invoice currency of the first invoice of the side and the remark. `side` must be set (the
// window's account-side table) before.
void settleNonBankMovement(EntrySettling& s, const rt::Value& choice);

// Every non-bank movement entered outside a statement: rounding := OsszFt (the window's) less
// the absolute amounts of `choice` that are numbers. A shorter `choice` without amounts leaves
// the whole OsszFt.
void nonBankRounding(EntrySettling& s, const rt::Value& choice);

// Entry inside a statement with invoices: opens the sales (SZLASEL) or supplier (BSZLASEL)
// selection, takes the partner, the amounts, the remark and the accounts from it. False when the
// window must end (nothing chosen; in credit-note mode also a first invoice that is no credit
// note, after "Csak jóváírással rendelhető össze !"); nothing is written then.
bool selectAndSettle(EntrySettling& s);

// The remark of position 14: the invoice numbers, trimmed, joined with ";", then the settlement
// word (" szla telj." without a side, else " " + side + "J"/"S" + " telj."), padded or cut to
// `width` characters.
std::string settlementRemark(const rt::Value& invoiceNumbers, const std::string& side, bool creditNotes,
                             int width = 40);

// The sum of the absolute values of the number elements of `amounts` (others skipped), exact to
// the fillér.
double settledSum(const rt::Value& amounts);

// The cash-flow flags that lay out the currency fields of the form.
struct CashFlow {
  bool currencyDocument = false;  // choice A of the layouts
  bool currencyEntry = false;     // the settlement-date field of the layouts
  bool otherCurrency = false;     // choice B of the layouts
};

// Whether the choice is asked: no invoices, characters 2 and 3 of the kind are "EG" and
// DEVVALKELL() is true.
bool cashFlowAsked(const std::string& kind, bool settlesInvoices);
// The three entries offered for an own account in `accountCurrency` ("" for forint).
std::vector<std::string> cashFlowEntries(const std::string& accountCurrency);
// The flags of a choice (0 left, 1-3 the entries).
CashFlow cashFlowFlags(int choice, const std::string& accountCurrency);
// Asks the choice (BOXMENU "Pénzforgalom") for the own account `ownAccount` and gives its flags.
CashFlow cashFlowChoice(const rt::Value& ownAccount);

}  // namespace vab::finance::bank
