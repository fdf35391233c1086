// The code picker laid out for hierarchical code tables such as the chart of accounts.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// Opens KODKERES over the table of `aDBase`: code, text field (`nKifMezo`, 2 when empty) and
// field 3, rows coloured by level; `cStart` positions each level. Returns KODKERES's answer.
rt::Value OSZTEDIT(const rt::Value& aDBase, const rt::Value& unused, const rt::Value& nKifMezo,
                   const rt::Value& cStart);

}  // namespace vab::partners
