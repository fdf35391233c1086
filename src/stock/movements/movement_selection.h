// The selective movement list: movement lines chosen by criteria on their fields (optionally
// also on their articles), sorted, and browsed with totals; in its report form with criteria on
// the article name, unit and group, and a column choice.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// xReport NIL: the selective list, else the report form; xChoose given: report columns after
// the column chooser. Repeats criteria, query and browse until the criteria are cancelled.
void FORG_LEV(const rt::Value& xReport = {}, const rt::Value& xChoose = {});
// The criteria windows: {criteria (empty when cancelled), field list, criteria text}.
rt::Value FORG_LEV2(const rt::Value& nKind = {});
rt::Value FORG_KIM2();

}  // namespace vab::stock
