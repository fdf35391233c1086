// The cash voucher of handed-over invoices: the pre-fill of a new voucher from the invoices a
// caller hands to the window (link direction, default legal title, amount, partner, currency and
// rate, the cash rounding item), the texts and account of item row 1 taken from them, and the
// voucher written at once, without the form, for a caller that asks for it (lAutoGen).
//
// The hand-over array aAtad: {side "B" sales / "K" supplier, partner code, -, amounts, invoice
// numbers[, the supplier's own invoice number]}; exactly 6 elements mean supplier invoices
// (bszlafej), any other length sales invoices (szlafej).
#pragma once

#include <string>

#include "finance/cash/voucher_window.h"
#include "platform/rt/value.h"

namespace vab::finance::cash {

// The new-voucher pre-fill (mode 1). False, said to the user, when the voucher cannot be made:
// invoices in a currency without a desk of that currency ("Nincs EUR pénztár !"), or supplier
// invoices where the installation keeps none. Nothing is written to a table.
bool handOverPreFill(VoucherWindow& w);

// The texts and accounts of item row 1 from the invoices (every mode with a hand-over): the
// fulfilment date (never after today), "<invoice> számla.kiegy." or "<invoice> szla <text>"
// (" jóváír." after the invoice for a credit title) and the partner's customer or supplier
// account. In mode 2 only the elements still empty are filled: a stored voucher keeps its own.
bool handOverTexts(VoucherWindow& w);

// The automatic voucher (mode 1, lAutoGen true): saved as the form's save stores a new voucher,
// one document unit with its number, header, every item (forint vouchers too) and the links.
// False when it could not be written: nothing is linked then.
bool handOverAutoWrite(VoucherWindow& w);

// The sum of the absolute values of the hand-over's amounts (NIL entries skipped), exact to the
// fillér.
double handOverTotal(const rt::Value& amounts);

// "Nincs " + currency + " pénztár !"
std::string noCurrencyDeskText(const std::string& currency);

}  // namespace vab::finance::cash
