// Bank documents and the invoices they settle: the link look-ups (whether a document has links,
// which invoices, the settled state after a change, fitting the links into a reduced amount), the
// matching of existing documents with a partner's chosen invoices, the list of documents with
// their invoices and the removal of one link.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// ---- link look-ups ------------------------------------------------------------------------------

// VANBESZLA / VANKISZLA: the document has a supplier-invoice / sales-invoice link and the first
// one found is not deleted.
bool VANBESZLA(const rt::Value& serial);
bool VANKISZLA(const rt::Value& serial);

// The invoices a bank document is linked to on `side` ("+"/"-"), or when none on the other side,
// `side` then turned to it (left turned when neither has any).
std::vector<rt::Value> linkedEitherSide(const rt::Value& serial, std::string& side);

// BSKVISZ(serial, letter): the invoices linked on the document's natural side ("B" receipt: sales
// invoices, "K" payment: supplier invoices); when none, those of the other side.
std::vector<rt::Value> BSKVISZ(const rt::Value& serial, const std::string& letter);

// BBSZKESZALL(serial, @side): the invoices linked on `side` ("+"/"-"), or when none on the other
// side (`side` then turned to it); when any, their settled state is recomputed (SZKESZALL).
std::vector<rt::Value> BBSZKESZALL(const rt::Value& serial, std::string& side);

// RESZFIZF(serial, side, new amount): shows the document's links on the side, their values open
// for editing, until their total is not above the new amount; the total. A round left without
// any change while the total is still above the amount counts as Esc: every link gets its value
// back and the answer is empty (the document keeps its amount); so does a first round left
// without a change when the links total the amount already.
std::optional<double> RESZFIZF(const rt::Value& serial, const std::string& side, double amount);

// ---- matching -----------------------------------------------------------------------------------

// BBIZDOSSZ: the current BANKBIZ row's currency amount as a 13-wide two-decimal text, a blank and
// its currency code.
std::string BBIZDOSSZ();

// The unlinked remainder of the current BANKBIZ row: its amount less its bank links on both sides,
// exact to the fillér. `absolute` takes the amount's absolute value first.
double documentRemainder(bool absolute = false);

// BB_PONT(cFiz, partner, @aFizFt, aSelected, cF, cSzlTip, cBankDev, lVam): the payer's bank
// documents of direction cF with a remainder; Enter links the chosen invoices to the row's
// document (BB_PONT2).
void BB_PONT(const rt::Value& cFiz, const rt::Value& partner, const rt::Value& aFizFt, const rt::Value& aSelected,
             const rt::Value& cF, const rt::Value& cSzlTip, const rt::Value& cBankDev, const rt::Value& lVam);

// BB_PONT2(serial, @aFizFt, aSelected, cFiz, cF, cSzlTip, cBankDev, lVam): links the invoices to
// the current BANKBIZ record as far as its remainder reaches, after the question. The record is
// held from reading its linked total until its links are written. aFizFt keeps what stayed
// unlinked, or its values before the linking on every other way out.
void BB_PONT2(const rt::Value& serial, const rt::Value& aFizFt, const rt::Value& aSelected, const rt::Value& cFiz,
              const rt::Value& cF, const rt::Value& cSzlTip, const rt::Value& cBankDev, const rt::Value& lVam);

// ---- link list and unlinking --------------------------------------------------------------------

// The "Kapcsolódó;számlaszám" text of a document: its first linked invoice, "+" when there are
// more (else a blank), or 11 blanks without links.
std::string linkedInvoiceText(const rt::Value& serial, const std::string& letter);

// B_S_LST: every bank document with its linked invoices.
void B_S_LST();
// BSKTOR(serial, letter, third): removes one invoice link of the current BANKBIZ document after
// the question.
void BSKTOR(const rt::Value& serial, const rt::Value& letter, const rt::Value& third);

}  // namespace vab::finance::bank
