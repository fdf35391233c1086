// The item lines of a layout-2 invoice or delivery note: every line of the document with its
// page change, heading text, striped background, number, columns and remark rows; the VAT code
// and VAT of each line with the VAT rows, the home-currency sum, the reverse-charge products and
// the pair sums of a corrective invoice; the rule under the block.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

class PrintRun2;

// The difference line of a corrective pair, by name: (aKulonb, lSuru, lKerekFt[, lUtolso]).
inline constexpr const char* kDiff2Stage = "KULONB2IR";

// SZ2TETNYOM(run): the item block, with the line table selected.
void printItemLines2(PrintRun2& run);

// What is worked out for one line before its columns are printed.
struct ItemLine2 {
  std::string cNev;       // article name, trimmed
  std::string cCikk;      // article code without leading blanks
  std::string cVtsz;      // customs tariff number, else the ITJ number
  std::string cFaVtsz;    // the tariff number's first four characters
  std::string cAfa;       // the VAT code worked out for the line
  std::string cAfaKulcs;  // the VAT code the line is summed under
  double nAfaKulcs = 0;
  double nAfa = 0;
  double nNetto = 0;
  double nSorEl = 0;      // rows the values move down
};

// The columns of the current line after its number (export, dense or normal layout).
void printLineColumns2(PrintRun2& run, ItemLine2& x);

}  // namespace vab::sales
