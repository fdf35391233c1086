// The item part of a supplier order's pro-forma invoice: the currency question of a foreign
// partner, the heading of the item table (on every page), one entry per item with a quantity,
// the VAT by rate and the gross total of a domestic partner (the plain total of a foreign one)
// and the total in words. It always prints the items of the supplier-order table, whatever pair
// of tables the task's letters were pointed at.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// The currency question: a code the currency list accepts, left with PgDn; Enter asks again,
// Esc gives up (nothing).
std::optional<std::string> askProformaCurrency();

// The item part with the currency already known ("" prints as "Ft "). Called with the print job
// open, K_POS and nLap of the form existing; the current work area comes back.
void printProformaLines(const rt::Value& number, bool domestic, const std::string& currency);

// PRONYOM(number, domestic): a foreign partner's currency is asked first; left with Esc,
// nothing of the item part is printed and false comes back.
bool PRONYOM(const rt::Value& number, const rt::Value& domestic);

// PTETFEJLEC(currency, domestic): the heading of the item table from two rows below the print
// row.
void PTETFEJLEC(const rt::Value& currency, const rt::Value& domestic);

// AGNEVN(): the field number of the German article name, 0 when the article table has none.
int AGNEVN();

}  // namespace vab::purchase::supplier_orders
