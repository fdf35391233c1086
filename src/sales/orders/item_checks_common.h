// Small helpers the item checks share: form values by element and the article's fields by
// position or by name.
#pragma once

#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales::orders {

// Element n of an array, NIL past its end or for a value that is no array.
rt::Value element(const rt::Value& array, size_t n);
// The article table's descriptor.
rt::Value articleTable();
// Field `pos` of the article `code` (KODKIF's value mode): its empty value when not found.
rt::Value articleField(const rt::Value& code, int pos);
// The position of a field of the article table, 0 without it.
int articleFieldPos(std::string_view name);

namespace item_checks_detail {
void resetAvailability();
void resetCodeCheck();
}  // namespace item_checks_detail

}  // namespace vab::sales::orders
