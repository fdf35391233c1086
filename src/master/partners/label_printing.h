// Address labels of a mailing list: one label per contact person on the list, or one for a
// partner without persons whose own flag is set, printed several across a sheet on the graphic
// print engine or on a character printer.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

// The sheet layout: labels across and lines per label.
struct LabelLayout {
  int columns = 2;
  int lines = 9;
};

// The layout the label file in the data directory gives ("PRETIKET.TXT": line 1 the columns,
// line 2 the lines per label). A value of 0 or below, or none, keeps the default; a value outside
// 1..3 columns or 6..9 lines keeps the default too and is told in `refused`.
LabelLayout labelLayout(std::string* refused = nullptr);

// Prints the labels of mailing list `list` (1..5) for the partners of the partner table open in
// `partnerArea` whose codes lie in from..to (both 0: every partner).
void ETIKETTV(const rt::Value& partnerArea, const rt::Value& list, const rt::Value& from, const rt::Value& to);

}  // namespace vab::partners
