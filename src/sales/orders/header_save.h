// What the order and offer header form does once its entry form returns: the new header stored
// through the document write unit (its number drawn there), a changed one written under its
// lock, the item entry with the change unit that keeps the stored total exact, the follow-up and
// print questions, and the deletion of a document with its items.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales::orders {

struct SaveCtx {
  rt::Value header, lines;  // descriptors
  rt::Value fields;         // the form's field list
  int nJel = 1;             // may turn from 1 to 2 (the repeat of a previous order)
  bool lAj = false;
  int area = 0;             // the header's work area
  bool& locked;             // the header record is held
  bool& released;           // the form state was released by the write
  bool& result;
};

// Everything after the entry form: `accepted` is the form's result 3.
void afterForm(SaveCtx& c, bool accepted);

// The seek key of a number in the current index (texts padded to field 2's width).
rt::Value numberKey(table::WorkArea& w, const rt::Value& number);

// A record lock added beside those held, retried for a second as the access layer does.
bool addLock(table::WorkArea& w, uint32_t rec);
// Each of `recs` locked in turn beside those held, stopping at the first held elsewhere: the
// records locked are in `taken`; true when all were.
bool lockEach(table::WorkArea& w, const std::vector<uint32_t>& recs, std::vector<uint32_t>& taken);

// The header's stored total field: 41 under ZAFATLINE, else ROSSZERTEK (0 when the table has
// neither).
int totalField(table::WorkArea& w);

}  // namespace vab::sales::orders
