// Small helpers of the list modules: the 2008 date threshold, an index order chosen by the
// beginning of its key expression, and the read-only view of the menu table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// True for a date on or after 2008.01.01; false for an empty date.
bool EV2008(const rt::Value& date);
// Makes the first index order of the current table whose key expression begins with `key`
// (letter case as stored) the controlling order; false, nothing changed, when none does.
bool ORDBEALL(const std::string& key);
// The rows of the menu table in a read-only code-table browse.
void MENUKARB();

}  // namespace vab::sales
