// Storing one cash-sale invoice through the document write unit: its number drawn there, each
// line with its lots and stock posting, then the header, then its total. A save that stopped
// part way (a killed workstation, an append or lock given up) is finished at the sale's next
// start or the program's, every line stored and posted once.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"
#include "docstore/write_unit.h"

namespace vab::sales::cash_sale {

// One invoice line as it is to be stored.
struct SaleLine {
  int item = 0;           // field 2
  rt::Value article;      // field 3
  rt::Value quantity;     // field 4
  rt::Value price;        // field 5
  rt::Value discount;     // field 6, written when not empty
  rt::Value vatCode;      // SZTAFA, where the table has it
  double settlement = 0;  // field 8: the article's settlement price before any lot allocation
  bool stockKept = true;  // the article's stock is managed: lots and stock posting
};

struct SaleDocument {
  rt::Value number;                                 // field 1
  std::vector<std::pair<int, rt::Value>> header;    // further header fields by number
  std::vector<SaleLine> lines;
  rt::Value warehouse;                              // of the stock posting and the lots
  bool exactPrices = false;                         // lEgzaktAr at the sale
};

// Stores the document; its number (drawn when doc.number is empty) is left in doc.number and the
// invoice total in `total`. Written: stored whole; Left: stopped part way, finished at the next
// start; anything else: nothing stored (a table that cannot be had, no number).
docstore::WriteOutcome storeSale(SaleDocument& doc, double* total = nullptr);

// Finishes every sale that a stopped save left. The number finished.
int finishBrokenSales();

}  // namespace vab::sales::cash_sale
