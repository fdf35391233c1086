// Posting the lines of an outgoing invoice or delivery note to stock (KESZLETMOD), and the
// transfer movement of a document line from one warehouse into another (BIZATMOZG).
#pragma once

#include <vector>

#include "platform/rt/value.h"

namespace vab::stock {

// BIZATMOZG: moves the quantity out of `source` into `target` (one digit), gathered into the
// day's movement of the article between the two (voucher "N" + target + today). Without
// `keepSign` the quantity is made positive; an empty price leaves the movement's price. False
// when the movement could not be written: then no stock moves either, and the clerk is told.
bool BIZATMOZG(const rt::Value& target, const rt::Value& source, const rt::Value& article, double quantity, const rt::Value& price,
               bool keepSign = false);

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
};

// KESZLETMOD: walks the document's lines in the selected lines table (invoice or delivery-note
// lines) and posts each to stock, or takes the posting back. Returns the item numbers of the
// lines whose stock posting did not happen (a line or stock record given up); the clerk is told
// which, and pointed to the stock rebuild. The lines table stays selected on its record.
std::vector<int> KESZLETMOD(const LinePosting& p);

}  // namespace vab::stock
