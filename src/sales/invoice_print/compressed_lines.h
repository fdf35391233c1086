// The compressed item line of the layout-1 print: each item on one row, the name and unit in the
// print language with every value to the right of them; and the bilingual export row that one
// installation prints instead, with article, drawing and engine numbers and weights.
#pragma once

#include "platform/rt/value.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/invoice_print/print_job.h"

namespace vab::sales {

// What the item line hands over besides the job (see kCompressedLineStage).
struct CompressedItem {
  ItemTexts texts;
  int nTszLen = 0;        // the item-number column
  std::string cEngPic;    // the discount picture
  std::string cMennyPic;  // the quantity picture
};

// SZTETSURU: prints the current line on the item row (the row of its item number) and answers
// the line VAT, rounded to one decimal. The export row of the RIZEVAZIT installation sums the
// quantity and the net weight into the job.
double SZTETSURU(PrintJob& job, const CompressedItem& item);

}  // namespace vab::sales
