// The document-level report on delivery notes not yet invoiced: one row per delivery note with
// its value, net value and VAT totalled; started with an edit argument, the posted flag of a
// note can be set in the list.
#pragma once

#include "platform/rt/value.h"

namespace vab::evaluations {

// The report: criteria, sort order, query, browse, again until Esc. `edit` not empty: the
// posted-flag column can be edited.
void SERT_KIMF(const rt::Value& edit);
// Its criteria window over the headers (the current work area); {criteria values, row specs,
// title, criteria text}; the window stays open for the sort dialog.
rt::Value SERT_KIMF2();

}  // namespace vab::evaluations
