// The columns of the incoming-supply item browse and the footers under them: a domestic layout
// (VAT and gross beside the value) and a foreign-currency one (the HUF value and unit price), with
// the warehouse column in front when the item table has one. The columns edit nothing in place.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// What the item browse and its form are built for: one entry of one supply.
struct ItemLayout {
  int nJel = 4;           // 1 new, 3 delete, 4 view
  bool lBelf = true;      // domestic: currency empty or HUF
  double nDevSzorz = 1;   // the header's exchange rate
  std::string currency;   // "Ft" for a domestic supply, else the header's currency code
  int nRaktPos = 0;       // position of BTRAKTAR in the item table, 0 when it has none
  int fieldCount = 0;     // fields of the item table
  int nAFAE = 0;          // position of AAFAE in the article table
  bool lJovair = false;   // a credit note
  rt::Value nTelepKod;    // the header's site
};

struct ItemColumns {
  rt::Value columns;  // FldSpec list: field numbers and {heading, block, type}
  rt::Value sums;     // aTetSumBlock: {column number, block(column)} pairs, the value total first
};

ItemColumns supplyItemColumns(const ItemLayout& layout);

}  // namespace vab::purchase::supplies
