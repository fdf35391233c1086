#include "sales/order_intake/open_item_heads.h"

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"

namespace vab::sales::order_intake::open_items {

using rt::Value;

OrderHeads::OrderHeads(const Value& descriptor) {
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  Value area;
  if (TableDesc::isDescriptor(descriptor) && DBSELECT(descriptor, Value(false), Value(1), Value(), &area)) {
    area_ = static_cast<int>(area.numberOr(0));
    head_ = areas.area(area_);
  }
  if (areas.area(here)) areas.select(here);
}

bool OrderHeads::find(const Value& number) {
  if (!head_) return false;
  // The same order as last time, the header still standing there: no second seek.
  if (found_ && !last_.isNil() && rt::valuesEqual(last_, number, true) && head_->recNo() == rec_ && !head_->eof()) return true;
  last_ = number;
  found_ = head_->seek(number, false);
  rec_ = head_->recNo();
  return found_;
}

Value OrderHeads::field(const Value& number, int field) {
  if (!find(number)) return head_ ? head_->fieldGet(field) : Value();
  return head_->fieldGet(field);
}

rt::Date OrderHeads::date(const Value& number, int field) {
  if (!find(number)) return rt::Date();
  const Value v = head_->fieldGet(field);
  return v.isDate() ? v.asDate() : rt::Date();
}

double openQuantity(table::WorkArea& items, int ordered, int delivered) {
  // Two-decimal quantities: the difference settled to them, so 0.3 - 0.1 - 0.2 is no open rest.
  return rt::money::sub(items.fieldGet(ordered).numberOr(0), items.fieldGet(delivered).numberOr(0));
}

}  // namespace vab::sales::order_intake::open_items
