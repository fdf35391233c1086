// The VAT item of a cash voucher: F6 in the item grid splits a gross item into its net amount
// and a VAT item in the row below (same legal title, the VAT account of the chosen rate, the
// text "27% ÁFA, Alap:1000.00" and the VAT amount), or, when the row below already is a VAT
// item, recomputes that item from the amount above it. With them the checks the grid shares:
// the text of an item booked to a VAT account, and whether an account is one of the VAT
// accounts of the VAT-rate table (FADO).
#pragma once

#include <optional>
#include <string>

#include "finance/cash/voucher_items.h"
#include "platform/rt/value.h"

namespace vab::finance::cash {

// A VAT rate chosen in the look-up: FADO field 1 (the code, as stored) and the VAT accounts of
// a receipt (field 3) and of an expense (field 4; empty where the table has three fields).
struct VatRate {
  std::string code;
  rt::Value receiptAccount;
  rt::Value expenseAccount;
};
// The VAT-rate look-up ("ÁFA kulcsok"): the chosen rate, nothing on Esc. The work area is the
// caller's again on return.
std::optional<VatRate> chooseVatRate();
// The numeric value at the start of a rate code ("27" 27, " 5" 5, "AM" 0).
double vatPercent(const std::string& code);

// The tax base of a gross amount at the rate of `code`: gross x 100 / (100 + rate), rounded half
// away from zero to `decimals` (0 for forints, 2 for a currency). The VAT is the gross amount
// less the base. The grid's split and the coding's VAT item generation both take it from here.
double vatBase(double gross, const std::string& code, int decimals);

// PAFASZOVGEN(code, base): the code as stored, "% ÁFA, Alap:", the base with two decimals.
std::string PAFASZOVGEN(const std::string& code, double base);
// PAFALEHET(account): the account begins with a VAT account of FADO (fields 3 and 4, trimmed,
// in table order). The list is read once a run, again while it is empty.
bool PAFALEHET(const std::string& account);

// What F6 did.
enum class VatKey {
  Ignored,    // not an amount of rows 1..n-1 or a title of rows 2..n: the key goes on
  Split,      // the gross item split into net and VAT
  Recomputed, // the VAT item below recomputed
  NotVat,     // the row below is filled but not on a VAT account: said, nothing written
  NoRate,     // the look-up left with Esc: nothing written
};
// The F6 key on aGet position p of the layout (amounts and VAT as the voucher's currency
// rounds: 0 decimals in forints, 2 in a currency; the VAT item takes the remainder, so net and
// VAT add up to the gross amount).
VatKey vatItemKey(const rt::Value& aGet, int p, const ItemLayout& l);

// AFAVSZ(oGet, @lExit, aPButton, lTemaSzam): F6 in the grid's field oGet. False only while the
// F6 button is dark (the key is not handled then); otherwise lExit is set whenever an item was
// worked on, the focus is given back to the field and the button is darkened after use
// (unless "PBF6NSET.TXT").
bool AFAVSZ(const rt::Value& oGet, const rt::Value& exitFlag, const rt::Value& aPButton);

// VANPAFA(p) on the given form values: the text at position p of a row booked to a VAT account
// must have the VAT text's form; the answer "J" writes it, "I" keeps the text, "N" refuses.
// The text field (the active one) is set through its subscript.
bool VANPAFA(const rt::Value& aGet, int p, const rt::Value& active);

// POST_F6: the F6 key posted to the active entry field (the F6 button's action).
void POST_F6();

namespace vat_detail {
void resetForTests();  // forget the VAT-account list
}

}  // namespace vab::finance::cash
