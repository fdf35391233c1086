// The lot stock of an article in a warehouse as the stock lists show it (the window of F3
// "Árak"), its value, its price groups for the stock-taking sheet, and the quantity of an
// article on the other lines of the document being entered.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock::lots {

// ARUKESZLE(warehouse, article, line flag): shows the lot stock window and returns its rows:
// {purchase price, quantity, value, margin %} per price and a totals row, or, with lFemir,
// {net sale price, gross sale price, quantity}. With the line flag the supply line under entry
// (the caller's current record) is one row more.
rt::Value ARUKESZLE(const rt::Value& warehouse, const rt::Value& article, const rt::Value& lineFlag);
// UJRASZAM(browse, rows, article): the margins again after the article form was saved.
void UJRASZAM(const rt::Value& browse, const rt::Value& rows, const rt::Value& article);
// ARUKERT(warehouse, article) -> {value at purchase prices, value at gross sale prices (lFemir, else 0)}.
rt::Value ARUKERT(const rt::Value& warehouse, const rt::Value& article);
// GRKESZL(warehouse, article) -> {purchase price, gross sale price, quantity} per pair of prices.
rt::Value GRKESZL(const rt::Value& warehouse, const rt::Value& article);
// R_OSSZARU(article, warehouse): the quantity of the article on the other lines of the line
// table that is the current work area; 0 on any other table.
double R_OSSZARU(const rt::Value& article, const rt::Value& warehouse);

}  // namespace vab::stock::lots
