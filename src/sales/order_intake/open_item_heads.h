// The order lists of the stock side read each item's order header by its number: the deadline,
// the partner, the note. Items of one order come together in the item tables' orders, so the
// header found last is kept and read again without a second seek.
#pragma once

#include "platform/rt/value.h"
#include "platform/table/table.h"

namespace vab::sales::order_intake::open_items {

class OrderHeads {
 public:
  // Opens the header table of `descriptor` in the calling task in order 1 (by number); the
  // current work area stays current. A table that cannot be opened finds nothing.
  explicit OrderHeads(const rt::Value& descriptor);
  // Field `field` of the header of order `number`; the field's empty value when there is none.
  rt::Value field(const rt::Value& number, int field);
  // The header's date field, the empty date (earlier than every date) when there is none.
  rt::Date date(const rt::Value& number, int field);

 private:
  bool find(const rt::Value& number);
  table::WorkArea* head_ = nullptr;
  int area_ = 0;
  rt::Value last_;
  bool found_ = false;
  uint32_t rec_ = 0;
};

// Ordered minus delivered quantity of the current item record (fields `ordered`, `delivered`).
double openQuantity(table::WorkArea& items, int ordered, int delivered);

}  // namespace vab::sales::order_intake::open_items
