// The prices of one movement voucher item: the unit price to print, the item value and the sale
// price kept for storing into the line, worked out for the current movement record from the
// price choice the run settled (voucher_run.h). The item line calls the steps in this order:
// the settlement price before its page check, the article price after the quantity, the stored
// and installation prices last.
#pragma once

#include <string>

#include "stock/movement_prints/voucher_run.h"

namespace vab::stock {

// One item's figures: the quantity after merging and the VAT rate come from the item line; the
// unit price and the value are what the steps deliver.
struct VoucherLine {
  double nMenny = 0;
  double AfaKulcs = 0;
  double nAr2 = 0;
  double nErtek = 0;
};

// The settlement price FAR and its value.
void voucherLineSettlementPrice(VoucherRun& run, VoucherLine& line);
// The article's sale price of the chosen field (a valid promotion's in its place), gross when
// asked; the net price is kept in run.nArRogz.
void voucherLineArticlePrice(VoucherRun& run, VoucherLine& line);
// The sale price fixed in the line (FKIEGYSAR): stored there on the first print where the
// installation keeps it, read back on later ones; then the value's sign.
void voucherLineFixedPrice(VoucherRun& run, VoucherLine& line);

// The installation whose vouchers show the line's fixed sale price, else its settlement price
// (a switch of the registry, off until its customer code is set).
inline constexpr const char* kFixedPriceSwitch = "LFORGROGZAR";

// Field `field` (a number) of the article of the current movement line, read from the article
// table by FCIKK; NIL without the article table or a field of that number.
rt::Value voucherArticleField(int field);

}  // namespace vab::stock
