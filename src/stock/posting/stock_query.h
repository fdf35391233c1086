// Current stock: how much of an article is in a warehouse, in every warehouse, or of every
// article in a warehouse, summed from the stock records (opening + increase - decrease).
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

struct StockFigure {
  double quantity = 0;
  double value = 0;
};

// AKTKESZ: warehouse 0 is every warehouse; an empty article every article of the warehouse;
// both empty: 0 without touching the table.
StockFigure AKTKESZ(const rt::Value& warehouse, const rt::Value& article);
// AKTKESZC: one article in a warehouse (0: in all); the quantity or the value.
double AKTKESZC(const rt::Value& warehouse, const rt::Value& article, bool quantity);
// AKTKESZCCE: as AKTKESZC, answered from a cache of the calling task that holds one article's
// figures for one warehouse and the rest; a posting, or a second's age, drops it.
double AKTKESZCCE(const rt::Value& warehouse, const rt::Value& article, bool quantity);

}  // namespace vab::stock
