// The stock posting of a document line that the write unit has just stored (the current record
// of the lines table), and its repair after a station died while posting it.
#pragma once

#include "platform/rt/value.h"
#include "docstore/write_unit.h"
#include "stock/posting/line_posting.h"

namespace vab::sales {

struct StoredLinePosting {
  rt::Value warehouse;          // the document's; a line's own warehouse wins
  rt::Value orderNumber;        // the customer order of the document
  rt::Value productionNumbers;  // per item number, or NIL
  bool creditNote = false;
  stock::PickedOrders* picked = nullptr;
  // The unit and its line being posted: the order-line and movement writes go through its
  // journal, exactly once.
  const docstore::WriteUnit* unit = nullptr;
  int line = 0;
};

// The writes a line step makes into other tables' records, through the unit's journal.
stock::LinkWrites unitLinks(const docstore::WriteUnit& u, int line);

// A take-back (KESZLETMOD with -1) of a document's lines in the current lines table from record
// `firstRecord` on. With a change's journal held its order-line and movement writes go through
// it, each line (by its record in that table) exactly once by the change and its repair alike.
struct TakeBack {
  rt::Value document;
  uint32_t firstRecord = 0;
  rt::Value orderNumber;
  rt::Value warehouse;
  bool keepLines = false;
  bool creditNote = false;
  const docstore::ChangeUnit* change = nullptr;
};
void takeBackLines(const TakeBack& t);
// After a change's take-back and repost: the document's lines as they now stand in the current
// lines table, from record `firstRecord` on, deliver the order lines they carry again, through the
// change's journal when it holds one (each line by its record, apart from the take-back's lines).
void redeliverChangedLines(const rt::Value& document, uint32_t firstRecord, const rt::Value& orderNumber, const docstore::ChangeUnit* change);

// Posts the current line of the lines table (KESZLETMOD over that line alone).
void postStoredLine(const rt::Value& document, const StoredLinePosting& how);
// A line whose posting may be half written: one the posting never marked (CFAJTA "1") is posted
// now; a marked one's stock key is made again from the stored documents.
void repairStoredLine(const rt::Value& document, const StoredLinePosting& how);

}  // namespace vab::sales
