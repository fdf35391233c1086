// Memo fields and separator lines of a generated entry form. A memo field shows an nMemo-wide
// view of its text (line breaks as "|"); GMEDIT, the body of the form's memo block, decides
// when the memo editor opens instead of typing inline and keeps the form's copy of the full
// text. G_VONALAZ draws the form's separator lines, with captions in the middle or at columns.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// GMEDIT(aMegjWin, cMemCim, nFld, nMemo, lElso, lEditable, oGetData, lMemoEll): always .T.
bool GMEDIT(const rt::Value& memoWin, const rt::Value& title, int nFld, int nMemo, bool first, bool editable,
            const rt::Value& state, const rt::Value& memoCheck);
// Called after the memo editor closed, with the entry and the key pressed before it; no effect.
void GMKEY(const rt::Value& entry, const rt::Value& key);

// One piece of a separator line and one caption, in pixels from the drawing area's left edge.
struct RuleSegment {
  int row;
  int from;
  int to;
};
struct RuleCaption {
  int row;
  int x;
  int width;
  std::string text;
};
// The pieces of the lines of aVonal across `width` pixels; `textWidth` measures a caption and
// `columnX` gives the x of a text column.
void ruleLayout(const rt::Value& aVonal, int width, const std::function<int(const std::string&)>& textWidth,
                const std::function<int(int row, double column)>& columnX, std::vector<RuleSegment>& segments,
                std::vector<RuleCaption>& captions);
// G_VONALAZ(form state): draws the lines of the form state's aVonal.
void G_VONALAZ(const rt::Value& state);

}  // namespace vab
