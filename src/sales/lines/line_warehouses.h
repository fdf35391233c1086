// The warehouse of a document line and the stock behind it: the check of a line's warehouse
// entry, the supply lots of an article with their production numbers over the warehouses that
// hold it, the stock list per warehouse that the order-line take-over shows, and the choice of
// the production numbers a line is issued from.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::lines {

// VALID of the line's warehouse entry (the article in aGet[3]): the code check on the sites,
// which under the production-number installation sees only the warehouses holding the article.
bool KRAKTTP();
// Lot rows {article, warehouse, remaining, marked 0, production number, .F.} of every warehouse
// that holds the article, warehouse after warehouse in the stock table's article order.
rt::Value RAKKESZLGY(const rt::Value& article);
// Appends to `rows` the lot rows of the article in one warehouse, in lot order.
void RAKKESZTSZ(const rt::Value& warehouse, const rt::Value& article, const rt::Value& rows);
// The stock list per warehouse with production numbers for the article of the order-line row
// `row` (element 2), over the lot lists of `lotLists`; marks stay on the shared rows.
void TSZJELOL(const rt::Value& row, const rt::Value& lotLists);
// The production numbers of the line in `aGet` (slot aGet[2] of `choices`, made or enlarged
// here); `warehousePos` is the warehouse's element in aGet. Always true.
bool TETTERMSZAM(const rt::Value& aGet, rt::Value& choices, const rt::Value& warehousePos);

namespace line_warehouses_detail {
// Forgets this task's cache of warehouses holding the last article checked (tests).
void forgetCache();
}  // namespace line_warehouses_detail

}  // namespace vab::sales::lines
