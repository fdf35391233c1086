// The read-only article and partner lists (hot keys F12 and F11), the list of the articles of a
// goods group, which also picks for the article picker, and the goods-group picker.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

rt::Value AGLIST();
rt::Value PTLIST();
// The articles of goods group cCsop with the caller's columns; lFromPicker not empty: Enter
// returns the row (and, under the article picker, writes the code into its entry field).
// Returns the browse's result, NIL when the group has no article.
rt::Value ACSOPLIST(const rt::Value& cCsop, const rt::Value& aFldSpec, const rt::Value& lFromPicker = {},
                    const rt::Value& xSum = {});
// The chosen goods-group code, NIL when none was chosen.
rt::Value ACSOPSEL(const rt::Value& cCsop);

}  // namespace vab::lookup
