// The small services of the invoice and delivery-note line editor that its field list, its
// footers and other modules (header entry, order entry, stock posting) call: footer totals,
// warehouses holding an article, quantity decimals, field positions, the stock check of a
// quantity, the partner discount and weight after an article, the order-line bookkeeping, and a
// few switches read from marker files and installation variants.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::lines {

// Footer text of a line-browse column: kind 1 the document net (computed, kept for the kinds 2
// and 3 of the same refresh, per thread), 2 the VAT (with a rate: the currency net at the rate),
// 3 the gross; `inCurrency` shows the currency net for kind 1.
std::string TETSUMSTR(const rt::Value& kind, const rt::Value& rate = {}, const rt::Value& column = {},
                      const rt::Value& inCurrency = {});
// The header discount per cent of the document being edited.
rt::Value TSZFENG();
// {warehouse, stock} of each warehouse holding the article, in the stock table's article order.
rt::Value SZKESZLR(const rt::Value& article);
// The number of decimals a number shows as STR gives it.
int NUMDEC(const rt::Value& number);
// The remark field's position in the current work area (TMEGJ, else SZTMEGJ); 0 without.
int MEGJMEZOPOS();
// The position of the per-line warehouse field in the invoice-line table; 0 without.
int VOSERAKPOS();
// The stock check of the quantity entry: at the document's warehouse, or at the line's own
// (the aGet element `warehousePos`).
bool VANARUG(const rt::Value& warehouse);
bool VANARUGR(const rt::Value& warehousePos);
// The customer's discount on the article entered, into the discount entry; always true.
bool KEDVSET();
// The article's weight into the weight entry; always true.
bool SULYBEALL();
// Order lines of several orders are taken over together ("OSSZREND.TXT"; kept for the run).
bool OSSZREND();
// Records that document line `line` came from the order-line row; whether it did.
void SZLATETSAV(const rt::Value& row, const rt::Value& line);
bool SZLATETPOS(const rt::Value& row, const rt::Value& line);
// The commercial range of articles is to be offered.
bool KERAGTOR();
// A transport-cost line (article 791) is still required: none on the document and the gross
// total below 25000.
bool SZKTGKELL();
// The customer's tax number belongs on the document.
bool KELLFADO();
bool TARHVAL();

namespace line_helpers_detail {
// Forgets the two switches kept for the run (tests).
void forgetSwitches();
}  // namespace line_helpers_detail

}  // namespace vab::sales::lines
