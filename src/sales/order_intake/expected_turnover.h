// How the open orders will move the stock: the expected turnover of one article (its stock, then
// every open customer-order and supplier-order item in deadline order with a running balance),
// and the stock list of the articles with open orders due by a chosen date. Both only read.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// What a row of the expected-turnover list stands for; kept as the row's last element, past the
// columns the list shows, so that the balance and F4 go by it.
enum TurnoverKind : int { kStockRow = 1, kCustomerOrderRow = 2, kSupplierOrderRow = 3 };

// The rows of RENDLISTA as the list shows them: the stock row first, then the open items sorted
// by their deadline text, quantity and balance as texts; each row ends with its TurnoverKind.
// `lNote` receives whether the note column is there.
rt::Value expectedTurnoverRows(const rt::Value& nWarehouse, const rt::Value& cArticle, bool& lNote);

// RENDLISTA(nWarehouse, cArticle): the expected-turnover list of the article until it is closed.
void RENDLISTA(const rt::Value& nWarehouse, const rt::Value& cArticle);
// RENDMEGNEZ(aRow, cArticle): the customer order, the supplier order or the stock of the row.
void RENDMEGNEZ(const rt::Value& aRow, const rt::Value& cArticle);
// RKESZLLIST(): the stock list with the open orders due by the period end the clerk gives.
void RKESZLLIST();
// RKGYUJT(dPeriodEnd, cArticle, @lNegative): {NIL, NIL, stock, ordered by customers, ordered
// from suppliers, balance} of the article, the orders due by the period end counted.
rt::Value RKGYUJT(const rt::Value& dPeriodEnd, const rt::Value& cArticle, bool& lNegative);
// RDATBEKER(@lRunningOut): the period end (today or later), NIL when the form is left with Esc.
rt::Value RDATBEKER(bool& lRunningOut);
// TCOLOR1(nCol): the text in column nCol of the picker row being drawn, read as a number, is
// above 0.
bool TCOLOR1(int nCol);

}  // namespace vab::sales::order_intake
