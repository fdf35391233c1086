// Which recorded document lines move stock: the one rule of every run that rebuilds stock from
// the documents (the rebuild, the stock correction, the regeneration) and of the turnover lists,
// so that they never disagree on the same documents.
#pragma once

#include <map>
#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"

namespace vab::stock {

enum class LineSource { Supply, Invoice, DeliveryNote, Movement };

// What the rule reads of one line and its document.
struct LineFacts {
  LineSource source = LineSource::Invoice;
  bool deleted = false;
  std::string kind;         // sales lines: the kind of line (CFAJTA); "2" moves no stock
  bool kindTwoCounts = false;  // lists that show kind "2" lines as well
  bool noArticle = false;
  double unitPrice = 0;     // a negative unit price is a price correction, no goods
  bool headerFound = true;  // delivery notes: the header that gives state and warehouse
  rt::Value state;          // delivery notes: the header's state (LKESZ)
  rt::Date day;             // the document's date
  rt::Date opening;         // the opening date of the line's stock record, empty: none
};

// A delivery note moves stock while it is open: from state 8 on it is invoiced (its invoice
// carries the goods) or cancelled.
bool deliveryNoteOpen(const rt::Value& state);
// Whether the line moves stock: not deleted, goods (kind, article, price), a delivery note
// still open, dated on or after its stock record's opening date (earlier lines are in the
// opening stock already, so a fold followed by a rebuild keeps the stock).
bool lineMovesStock(const LineFacts& line);

// The opening dates of the stock records by stock key (warehouse and article).
using OpeningDates = std::map<std::string, rt::Date>;
std::string stockKeyText(const rt::Value& key);
// The opening date of the record of a warehouse and an article; empty when it has none.
rt::Date openingOf(const OpeningDates& opening, const rt::Value& warehouse, const rt::Value& article);
// The opening dates (field 5) of the stock records of a work area, deleted records aside.
OpeningDates readOpeningDates(int stockArea);

}  // namespace vab::stock
