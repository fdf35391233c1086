// The fixed blocks that the delivery-note and order conversions hand to the browse, the pickers,
// the work-table builder and the entry fields: row colours, the conditions of the listed notes,
// the partner-code check, the key actions, and the searches for a like invoice line and for the
// order item a new line books against. One implementation each, for every conversion that
// needs it.
#pragma once

#include <memory>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::sales::conv {

// The delivery-note header table's work area in this task, nullptr when it is not open.
table::WorkArea* deliveryNotesArea();

// Row colour of the delivery-note list: {1,2} for a deleted or invoiced (state 9) note, {3,4}
// otherwise; the current record of the delivery-note table.
rt::Value noteStateColour();
// Row colour of the notes marked in the list (KIVAL): {1,2} marked, {3,4} otherwise.
rt::Value markedNoteColour(std::shared_ptr<rt::Value> marked);
// The while-condition of a work table made from the current table: until its end.
rt::Value untilEndOfTable();
// The for-condition of the notes still to invoice: state below 8.
rt::Value notInvoicedYet();
// The one value a listed note carries into the work table: its payer.
rt::Value payerOfNote();
// The VALID of "Számlázandó partner kódja": empty, or a partner of the partner table.
rt::Value partnerCodeCheck();
// Enter in the delivery-note list: the note in the header editor, with "+" and "-" parked.
rt::Value noteEditAction();
// F5 in the picker of notes to repeat: the note of the row (number in element 2) for viewing.
rt::Value noteViewAction(rt::Value rows);

// The colour rules of a picker whose rows end with their mark (element `rowLength`), one per
// column: marked rows in the pair {7,8}, the others in {15,8}.
rt::Value markRowColours(size_t rowLength, size_t columns);

// The row number a picker's hot-key block works on: its third argument when the picker gives
// one, else the picker's current row (GETAVROW).
size_t pickerRow(rt::Args args);

// Whether the lines of delivery notes made into one invoice are merged (FOLITPEK, or the marker
// file "SZOSSZEV.TXT" beside the data).
bool noteLinesMerged();
// The first collected invoice line (field images) with the article, unit price and discount of
// note line `t`; -1 when none.
int sameInvoiceLine(const std::vector<rt::Value>& collected, table::WorkArea* t);

// An order item a document line may book against: what is still to book and its article.
struct OpenOrderItem {
  double left = 0;
  std::string article;
  rt::Value item;
  uint32_t rec = 0;
};
// The first gathered order item of the article with something still to book; -1 when none.
int bookingItem(const std::vector<OpenOrderItem>& items, const std::string& article);

}  // namespace vab::sales::conv
