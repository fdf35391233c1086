// The button bar of a table browse window: one button per entry of the key list, each
// delivering its key to the browse, laid out in rows along the bottom of the window.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

struct PbGenCall {
  rt::Value window;        // 1 the browse window
  std::string keyList;     // 2
  rt::Value browseData;    // 3 BROWSEDATA
  rt::Value footing;       // 4 a logical from the line-item browse
  rt::Value* oneRow = nullptr;  // 5 in/out
  rt::Value search;        // 6
  rt::Value* width = nullptr;   // 7 out
  rt::Value* widen = nullptr;   // 8 out
  rt::Value colours;       // 9
};

// PBGEN: the buttons made, in bar order (created, not yet visible).
rt::Value PBGEN(PbGenCall& call);
// APBGEN(window, key target, key list, column-chooser flag, one-row flag by reference, browse):
// the array picker's bar; the tooltip button first, then one button per entry, then for a
// multi-choice picker or the column chooser "Tovább", "Bevon +" and "Eldob -".
rt::Value APBGEN(const rt::Value& window, const rt::Value& target, const std::string& keyList, bool chooser,
                 rt::Value& oneRow, const rt::Value& browse);
// KEYPOST(key, target): drops the thread's pending events, then posts the key to the target
// (the active entry field when none is given).
void KEYPOST(const rt::Value& key, const rt::Value& target = {});

}  // namespace vab::browse
