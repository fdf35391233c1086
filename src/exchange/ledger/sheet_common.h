// What the spreadsheet imports share: their messages, the question asked while the spreadsheet
// program runs, and the reading of cell values as the imports take them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/office/xlsx_sheet.h"
#include "platform/rt/value.h"
#include "ui/dialog_words.h"

namespace vab::ledger::sheets {

using vab::say;
// The GUI library's plain message box.
void plainBox(const std::string& text);
// Tests read the plain boxes instead of answering them (empty: the box again).
void setPlainBoxHook(std::function<void(const std::string&)> hook);
using vab::ask;
// False when a spreadsheet program runs and the user does not want to go on.
bool noSpreadsheetRunning();

// A cell's number: a number as it stands, a text by the number at its start (0 when none),
// an empty cell 0.
double cellNumber(const office::SheetCell& c);
// A number as text: rounded to whole, without blanks.
std::string wholeText(double v);
// A text padded with blanks or cut to `width` characters.
std::string fitted(const std::string& text, size_t width);
// The article code of the table's sample (A_KULCS): numeric or a text of this width.
struct CodeKind {
  bool numeric = false;
  size_t width = 0;
};
CodeKind articleCodeKind();

// The rows of the first sheet of the workbook at `path` from row `firstRow` (from 1) to the last
// row of its used range, columns A to `lastColumn` (from 1): none when the used range ends above
// `firstRow`. The workbook is let go before the answer. Nothing when it cannot be opened (said
// through OPENERROR).
std::optional<std::vector<std::vector<office::SheetCell>>> usedRows(const std::string& path, int firstRow, int lastColumn);

// The file `name` in the data directory (any letter case); "" when it is not there.
std::string dataFile(const std::string& name);

}  // namespace vab::ledger::sheets
