// What an incoming supply's items post outside the supply (BKESZLETMOD): the item's settlement
// price, the article's last purchase price, currency, date, selling prices and supplier, the
// delivered quantities of the supplier-order items the item fulfils (recorded in its memo
// BRTHIVATK), the stock of the receiving warehouse and the supply lots; and the reversal of all
// of it when a supply is deleted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"
#include "purchase/supplies/supply_state.h"
#include "stock/posting/line_posting.h"

namespace vab::purchase::supplies {

// One line of the fulfilment memo: order number (text as stored, a number through the document
// number picture), ",", the item number in two places, ":", the quantity STR(q, 12, 3); CR LF.
std::string fulfilmentLine(const rt::Value& order, const rt::Value& item, double quantity);
struct Fulfilment {
  rt::Value order;  // a number when `numericOrders`, else the text trimmed
  int item = 0;
  double quantity = 0;
};
// The lines of a memo, blank lines passed over.
std::vector<Fulfilment> readFulfilment(const std::string& memo, bool numericOrders);

// The net unit price of a gross one: the VAT code's percentage taken off, rounded to the unit
// price decimals of the supply's currency (SZLAKEREK(2, currency): domestic or foreign).
double netOfGross(double gross, const rt::Value& vatCode, const rt::Value& currency);
// Domestic: currency empty or "HUF".
bool domesticCurrency(const rt::Value& currency);

// What each item takes of the marked open order rows: per item, pairs (row, 1-based, and
// quantity). A row of the item's article with an open rest serves the item with the smaller of
// its rest and what the item still needs, and keeps what is left of its rest for the next items;
// rows go in their order. Items of zero or negative quantity take nothing. The rows' open
// quantities in `rows` are lowered by what was taken.
using RowTakes = std::vector<std::pair<size_t, double>>;
std::vector<RowTakes> takeOrderRows(SupplyEntryState& rows, const std::vector<std::pair<rt::Value, double>>& items);
// A row's open quantity (element 2, or element 4 as text when the article stands in element 6).
double openOfRow(const SupplyEntryState& rows, size_t row);

// The posting of one item, the current record of the item table.
struct ItemPosting {
  int direction = 1;
  rt::Value currency, warehouse, supplier;
  double rate = 1;
  rt::Value deliveryDate;  // header field 4: the article's date of last purchase
  // The order-item and stock writes: through a document unit's journal (exactly once), or plain.
  const stock::LinkWrites* links = nullptr;
  // The item's stock posting may have been written already (a stopped save or delete): its key
  // is made again from the documents instead.
  bool remakeStock = false;
};
// Posts (direction 1) or reverses and deletes (-1) the current item. False when a record it had
// to lock was given up (what was written before stays; the caller's unit repairs it).
bool postItem(const ItemPosting& p);

// BKESZLETMOD: every item of `supply` from record `firstRecord` on in the item table (the
// current work area, order 1), as the registered name runs it: the marked rows of the entry's
// state fulfil items that carry no memo yet. The item table is current again afterwards, on the
// record it was on.
void BKESZLETMOD(const rt::Value& supply, int direction, uint32_t firstRecord, const rt::Value& currency, const rt::Value& warehouse,
                 const rt::Value& rate, const rt::Value& supplier);

// Whether supply lots are kept (exact settlement prices or the lot variant).
bool lotsKept();

}  // namespace vab::purchase::supplies
