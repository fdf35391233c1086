// Settlement prices of the stock records: loaded from a workbook (prices 1 and 2 with their dates,
// price 3 their mean) with the stock counters revalued for the lines from the new price's date on,
// or copied from the article's settlement price.
#pragma once

#include <array>
#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

// What a load did: rows written, rows skipped because another workstation held the record.
struct SettlementLoadCount {
  int loaded = 0;
  int busy = 0;
};

// SUTUUJAR(): asks for the workbook and loads it.
void SUTUUJAR();
// The load of the workbook at `path` (sheets 1 to 4); false, after saying why, when nothing was
// changed because the workbook or the backup failed.
bool loadSettlementPrices(const std::string& path, SettlementLoadCount* count = nullptr);
// SUTUARVALT(from, warehouse, article, {price 1, price 2}): the value differences of the article's
// lines from `from` on: {increase 1, increase 2, 0, decrease 1, decrease 2, 0}.
std::array<double, 6> SUTUARVALT(const rt::Value& from, const rt::Value& warehouse, const rt::Value& article, const rt::Value& prices);
// SUTUUJAR0(): settlement price 1 of every stock record from its article.
void SUTUUJAR0();
// INPEXCFILE(): the workbook chosen, empty when the clerk gives up.
std::string INPEXCFILE();

}  // namespace vab::stock
