// The navigation window of a table browse in the small-screen touch mode.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// BRNAVIGAL(browse state): opens the pad "Léptetés" over the browse and runs it until it is
// closed; the browse moves with every button touched.
rt::Value BRNAVIGAL(const rt::Value& browseData);

}  // namespace vab::browse
