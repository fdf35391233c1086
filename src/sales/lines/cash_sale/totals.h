// The totals and the invoice screens of the quick cash sale: the net and gross of the sale's work
// table with the VAT worked out once per VAT code, the payable window of a cash invoice with the
// buyer's name, and the invoice header form of an ordinary invoice. None of them writes a record.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::cash_sale {

// The net (lNetto .T.) or gross total of the current work table (the sale's lines, related to the
// articles through SZCIKK), rounded to N_KEREK decimals. The record position stays.
double SZSZLAOSSZ(const rt::Value& lNetto = {});
// The payable window: the amounts in large type and, when cNev is given, the buyer's name and a
// remark (into *cMegj, 50 characters). The name; "" after Esc; NIL without cNev.
rt::Value KPSZOSSZDISP(const rt::Value& cNev = {}, rt::Value* cMegj = nullptr);
// The width of the cash buyer's name field of the invoice headers (30 without one).
int KPVNEVLEN();
// The invoice header form of the sale over the caller's PRIVATE aGet; true when confirmed (PgDn).
bool SZOSSZDISP();

}  // namespace vab::sales::cash_sale
