// Small helpers of the list printers: row spacing and paper class defaults, a title printed word
// by word at its own columns, the extra-columns test and the comparison of column lists.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

rt::Value SOREMELL(const rt::Value& n);
rt::Value PAPIRELL(const rt::Value& n);
void CIMFELD(const std::string& text, const rt::Value& col = {}, const rt::Value& sameRow = {});
bool VANSEMICOLUMN();
bool FLDEGYEZIK(const rt::Value& a, const rt::Value& b);

// The running totals of the calling task's list, as its subtotal printer keeps them:
// the table (indexed by summed column, key columns counted first, then by subtotal level), the
// number of key levels and the level being printed.
void setListTotals(const rt::Value& table, int keyLevels, int level);
// The total of summed column n at the level being printed; 0 when the table has no such element.
rt::Value LSTSUMARRAY(const rt::Value& n);
// The error block of LSTSUMARRAY's guarded read: ends the read at once, quietly.
[[noreturn]] void ARR_ERROR();

}  // namespace vab
