// The delivery-round print of a delivery week: per carrier, a block for every order and
// supplement given to it (customer, contract, transaction type, the amounts to collect, the
// remark), then the goods summary the carrier loads (every article of the group with its total
// quantity, in the order the articles first occur).
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "reports/evaluations/delivery_week.h"

namespace vab::evaluations {

// One article of a carrier's goods summary.
struct CarrierArticleTotal {
  std::string code;
  double quantity = 0;
};

// ZAARUADD: `quantity` added to the article's total, a new entry at the end for a new article.
void ZAARUADD(std::vector<CarrierArticleTotal>& totals, const std::string& code, double quantity);
// ARUGYUJT: the articles of one order (by its number) or supplement (by its number) added.
void ARUGYUJT(std::vector<CarrierArticleTotal>& totals, const rt::Value& key, bool supplement, const WeekRows& rows);

// TERMLISTFEJ: the page header of the order pages (mode 1) or of the goods summary (mode 2).
void TERMLISTFEJ(int page, int mode, const std::string& title);

// TERMLISTIR1: the print over the list's work table and its column set `aFld`.
void TERMLISTIR1(const WeekRows& rows, const rt::Value& aFld);

}  // namespace vab::evaluations
