// The stock-availability check of quantity entries and the average stock price of an article.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// VANARU(warehouse, article, quantity, booked, skip, refuse, credit): the VALID of a quantity
// entry that takes goods out of a warehouse. Reads (and may correct) the active entry field.
// `args` is the count of arguments the caller passed (the skip flag counts only beyond four).
bool VANARU(const rt::Value& warehouse, const rt::Value& article, const rt::Value& quantity, const rt::Value& booked,
            const rt::Value& skip, const rt::Value& refuse, const rt::Value& credit, size_t args = 7);
// The transfer item's check: warehouse, the item's article and quantity from aGet, and the
// stock-keeping switch of the current record of the article work area.
bool VANARUF(const rt::Value& warehouse, const rt::Value& articleArea);
// The average stock price of an article in a warehouse; warehouse 0: the article's settlement price.
double ATLAR(const rt::Value& warehouse, const rt::Value& article);

namespace stock_check_detail {
// Forgets the cached marker-file switches (tests).
void resetForTests();
}  // namespace stock_check_detail

}  // namespace vab::stock
