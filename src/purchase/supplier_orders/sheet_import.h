// A supplier order read in from a spreadsheet order form: article blocks of a heading row
// ("Cikkszám"), a row of size labels and a row of the base code with the quantities; the order
// is stored whole under a new number and opened in its header form for the clerk to complete.
#pragma once

#include <string>
#include <vector>

#include "platform/office/xlsx_sheet.h"
#include "platform/rt/value.h"

namespace vab::purchase::supplier_orders {

// One ordered article of the sheet.
struct SheetItem {
  std::string code;  // base code + "-" + size label
  double quantity = 0;
};

// The remark (cell AG4) and the items of the form's blocks, top to bottom and left to right; a
// size whose quantity is 0 or empty orders nothing.
void readOrderForm(const office::SheetData& sheet, std::string& remark, std::vector<SheetItem>& items);

// The import of the workbook at `path` (.xls or .xlsx): questions, the stored order, its header
// form. The new order's number, NIL when nothing was written.
rt::Value importOrderSheet(const std::string& path);

// The menu's import: the file chosen in a dialog.
void BSROLV();

}  // namespace vab::purchase::supplier_orders
