// A search value turned into the key form of the active order, and dates typed as digits.
#pragma once

#include <string_view>

#include "platform/rt/value.h"

namespace vab::lookup {

// The key the current order would hold for a record with `value` in the key's field: the value
// converted to that field's type and run through the key expression. A plain field key (or a
// temporary sort key) gives the value unchanged. The value goes into the compiled key as a
// parameter, never as text, so a typed or pasted value is always sought as it stands.
rt::Value INDEXCONV(const rt::Value& value);

// A date typed as a run of digits, complete or not, completed from its first digits under the
// current date format (empty when the completed text is no valid date).
rt::Date DCCTOD(std::string_view digits);

}  // namespace vab::lookup
