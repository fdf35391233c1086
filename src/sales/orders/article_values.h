// The article's values on order and offer items: its unit and its VAT code as valid at the
// document's completion date, for the article typed in the item form or that of the current
// item record; and the purchase-price pick that fills an item's supplier and price fields.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::orders {

// Field `field` (3 unit, 6 the VAT code, found by its name AAFA) of the article in aGet[3]; "  "
// without an article; with `zeroRate` not empty the VAT code is " 0".
rt::Value RTAGKIF(const rt::Value& field, const rt::Value& zeroRate = {});
// The same for the article of the current record's field 3; five blanks without one; " 0"
// whenever `zeroRate` is not empty.
rt::Value RAGKIF(const rt::Value& field, const rt::Value& zeroRate = {});
// The VAT column of the item browse: the article's field of the current item, adjusted to the
// completion date; in view mode while stepping between headers, at that header's own date.
rt::Value RMAGKIF(const rt::Value& field, const rt::Value& nJel = {}, const rt::Value& headerArea = {});
// The article's purchase prices offered for a pick into item fields 9 and 10. Always true.
bool BESZALLELL();

}  // namespace vab::sales::orders
