// Imports from spreadsheet workbooks into the articles, the stock and the goods movements: the
// day's production received into stock (TERMTOFORG), the minimum stock of articles
// (MINKSZLAKT, with its processing-menu row), a manufacturer's product list (EXCARAKT) and the
// article tables with their opening stock rebuilt from a stock workbook (RIFOPEHRAK).
//
// Every workbook is read whole and checked before anything is written; one that cannot be read
// is named with the reader's text and nothing changes.
#pragma once

#include <functional>
#include <string>

namespace vab::ledger {

// The production workbook (napiterm.xlsx, or napiterm.xls, which is refused: its marks could not
// be saved) in the data directory: every row with a positive quantity becomes a receipt
// movement with its material consumption, and its quantity cell is set to 0. The rows posted
// are kept in a journal until the marked workbook is saved, so a run stopped part way is
// finished by the next run and no row is posted twice.
void TERMTOFORG();

// The minimum stock of the articles from the workbook at `path` (the dialog's choice).
void minStockImport(const std::string& path);
void MINKSZLAKT();
// The processing menu's row for MINKSZLAKT, added when the menu "MENU2" has none.
void WHMENUKIEG();

// The manufacturer's product list at `path`: prices of known articles, new articles recorded.
void productListImport(const std::string& path);
void EXCARAKT();

// The article tables and the stock rebuilt from raktar.xlsx/raktar.xls in the data directory.
void RIFOPEHRAK();

namespace sheet_imports_detail {
// Called at the steps of the production receipts ("posted" after each receipt with its
// consumption, "save" before the marked workbook is saved) and of the stock rebuild ("swap"
// before the rebuilt tables replace the old ones): tests stop a station there.
void setStepHook(std::function<void(const std::string& step)> hook);
void step(const std::string& name);
}  // namespace sheet_imports_detail

}  // namespace vab::ledger
