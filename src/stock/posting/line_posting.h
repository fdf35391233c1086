// Posting the lines of an outgoing invoice or delivery note to stock (KESZLETMOD), and the
// transfer movement of a document line from one warehouse into another (BIZATMOZG).
#pragma once

#include <functional>
#include <vector>

#include "platform/rt/seam.h"
#include "platform/rt/value.h"

namespace vab::stock {

// What a posting made as a stored document's step writes into other tables' records (the order
// line's delivered quantity, the day's returns movement), made exactly once by the document's
// journal. Had: an earlier run of the step had written it, so it is not written again.
enum class LinkResult { Added, Had, Failed };
struct LinkWrites {
  // Adds `delta` to numeric field `field` of record `record` of the table open in `area`.
  std::function<LinkResult(int area, uint32_t record, int field, double delta)> add;
  // Before a record numbered `number` is appended to the table open in `area` (its append lock
  // held), and once its values are in.
  std::function<LinkResult(int area, const rt::Value& number)> appending;
  std::function<void(int area)> appended;
  // A stock key to be made again from the documents once the document is whole.
  std::function<void(const rt::Value& warehouse, const rt::Value& article)> remake;
};

// BIZATMOZG: moves the quantity out of `source` into `target` (one digit), gathered into the
// day's movement of the article between the two (voucher "N" + target + today). Without
// `keepSign` the quantity is made positive; an empty price leaves the movement's price. False
// when the movement could not be written: then no stock moves either, and the clerk is told.
bool BIZATMOZG(const rt::Value& target, const rt::Value& source, const rt::Value& article, double quantity, const rt::Value& price,
               bool keepSign = false);
// The same as a document line's step: Had when an earlier run of the step wrote the movement,
// which is then neither written nor posted again (its stock keys are for the caller to make
// again from the documents).
LinkResult BIZATMOZG(const rt::Value& target, const rt::Value& source, const rt::Value& article, double quantity, const rt::Value& price,
                     bool keepSign, const LinkWrites* links);

// The customer-order lines the document editor has picked for the document: rows, each row's
// record number in the order lines, and the position of the article code in a row.
struct PickedOrders {
  rt::Value rows;     // array of rows (arrays)
  rt::Value recnos;   // array of record numbers, parallel to rows
  int articlePos = 0;
};

// What a take-back does with the lines afterwards.
enum class TakenBackLines { Delete, Keep };

struct LinePosting {
  rt::Value document;        // field 1 of the lines
  int direction = 1;         // 1 posts, -1 takes the posting back
  uint32_t firstRecord = 0;  // the document's first line
  rt::Value orderNumber;     // the customer order of a take-back
  rt::Value warehouse;       // the document's; a line's own warehouse field wins
  TakenBackLines afterTakeBack = TakenBackLines::Delete;
  rt::Value productionNumbers;  // chosen per item number, or NIL
  bool creditNote = false;      // lJovair of the document editor
  PickedOrders* picked = nullptr;
  // Set when the posting is a stored document's line step: its order-line and movement writes.
  const LinkWrites* links = nullptr;
  // Set for a change's or a cancellation's take-back: the same writes of the line at record
  // `line` of the walked table, through the change's journal.
  std::function<LinkWrites(uint32_t line)> takeBackLinks;
};

// The supply lots of the current line record (lot tracking on): a posting (direction 1) first
// gives back what the line took before, then draws on the lots; -1 gives them back. The line's
// settlement price becomes what its lots cost. Returns the quantity no lot covered.
double allocateLineLots(const rt::Value& warehouse, int direction, const rt::Value& chosen);
// Whether the current line record draws on supply lots when it is posted: lot tracking on, a
// stock-kept article, a price not below 0.
bool lineDrawsOnLots();

// KESZLETMOD: walks the document's lines in the selected lines table (invoice or delivery-note
// lines) and posts each to stock, or takes the posting back. Returns the item numbers of the
// lines whose stock posting did not happen (a line or stock record given up); the clerk is told
// which, and pointed to the stock rebuild. The lines table stays selected on its record.
std::vector<int> KESZLETMOD(const LinePosting& p);
// The take-back links a document editor's KESZLETMOD (with -1) gives it while set; empty: none.
void setTakeBackLinks(std::function<LinkWrites(uint32_t line)> links);
// KESZLETMOD as the document editors post: their credit-note flag lJovair and the order lines
// they picked (aRendTet, their record numbers aRendRec, the article's place nCikkSzPos) are read
// as they keep them, and a take-back gets the links setTakeBackLinks gave.
std::vector<int> postEditorLines(LinePosting p);
// What the document editors post their lines through: postEditorLines, or a stand-in.
rt::Seam<std::vector<int>(LinePosting)>& editorLinePosting();

// After a change's take-back and repost: each line of the document in the current lines table,
// from record `firstRecord` on, that carries its order link (the line's RENDTETSZ under the
// document's order number, or a linked line's own order number) delivers its order line again by
// its quantity, through `links` of its record (a change's journal: exactly once by the change and
// its repair alike). The stock is not posted here. The lines table stays selected on its record.
void redeliverLinkedLines(const rt::Value& document, uint32_t firstRecord, const rt::Value& orderNumber,
                          const std::function<LinkWrites(uint32_t line)>& links);

}  // namespace vab::stock
