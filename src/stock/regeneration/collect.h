// The regeneration's work table and the collection of every stock-moving document line into it:
// lines before the start date are posted at once, later ones become rows replayed in the order of
// article, date, kind and document number.
#pragma once

#include <vector>

#include "stock/regeneration/regen_common.h"

namespace vab::stock::regen {

// Creates the work table "WS" + time of day in the work directory, opens it exclusively with its
// index and fills run.work, run.workFile and run.workDesc. False (with a message) when it cannot
// be made.
bool createWorkTable(Run& run);
// Closes the work table and erases its files.
void dropWorkTable(Run& run);

// The four passes: supplies, goods movements, sales invoices and (when kept) delivery notes.
void collectLines(Run& run);

// Whether an article keeps stock: its stock-handling field is empty or 0.
bool keepsStock(const rt::Value& handling);

// KESZALL by name with the run's fixed arguments; `price` receives the unit price the posting
// used. `document` is the source document number (batches of goods movements), NIL otherwise.
rt::Value postStock(const rt::Value& warehouse, const rt::Value& article, const rt::Value& quantity, rt::Value& price,
                    const char* direction, const rt::Value& document = {});

// The sales line under the cursor allocated to purchase batches (KSZALL): the unit cost its
// batches gave, rounded to 2 decimals; an uncovered quantity goes to the error list.
double allocateSale(const rt::Value& warehouse, double quantity);

// Stock-handling field and settlement price of an article (`agtor` sought when another is
// current); NIL pair when the article is unknown.
struct ArticleInfo {
  rt::Value handling;
  rt::Value settlementPrice;
};
ArticleInfo articleInfo(Run& run, const rt::Value& article);

}  // namespace vab::stock::regen
