// The values the line editor shows beside the line under entry: the line's net, VAT and gross in
// forints and in the document currency, and the document's totals of each with the line's
// pending change already in them. Each function thread keeps its own snapshot of the line as it
// was taken up and its own copy of the stored totals, so a screen refresh never walks the lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales::lines {

// nJel 0 resets the caches and answers .T.; 1 and 2 (entering, changing) add the pending change
// of the line to the sums; 3 and above show the stored totals. `kind`, compared exactly: "N",
// "A", "B" (line, forints), "C", "D", "E" (line, currency), and the same with "S" before them
// for the document. `rate` empty for a forint document; `altField` the position of AAFAE (0
// without); `domestic` the partner's flag. NIL for an unknown kind.
rt::Value TESZAM(const rt::Value& nJel, const rt::Value& number = {}, const rt::Value& kind = {},
                 const rt::Value& rate = {}, const rt::Value& altField = {}, const rt::Value& domestic = {});

}  // namespace vab::sales::lines
