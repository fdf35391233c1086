// The partner browse of the processing menu and the partner-category check of entry fields.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// The partner browse: Enter opens the partner form in `mode` (2 change, 3 delete, 4 view,
// 5 print; default 4) over index `order` (default 2, by name); `field`, `position` and `edit`
// put one column with an in-cell edit into the column list. Does nothing while a partner browse
// is already open below it.
void PARTLST(const rt::Value& mode = {}, const rt::Value& order = {}, const rt::Value& field = {},
             const rt::Value& position = {}, const rt::Value& edit = {});
// The check of an entry field holding a partner-category code (picker with New and Change).
bool PKATELL();

}  // namespace vab::partners
