// The item form of an incoming supply as the browse's line editor builds it: the entries (article,
// quantity, unit price, the warehouse where the items have one), their checks, and the values
// shown beside them (unit, VAT rate, the item's values and the running totals of the supply).
#pragma once

#include "platform/rt/value.h"
#include "purchase/supplies/item_columns.h"

namespace vab::purchase::supplies {

struct ItemForm {
  rt::Value fields;     // TBFldVez
  rt::Value positions;  // TBFldPos, as long as the field table
};

ItemForm supplyItemForm(const ItemLayout& layout);

}  // namespace vab::purchase::supplies
