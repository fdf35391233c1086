// The sales report by invoice: one row per outgoing invoice header chosen by criteria, its
// values in columns and their totals at the foot; a shorter daily retail form adds the shop code
// and sorts by it. The rows and columns follow the installation (its switches, firm name, marker
// files, the bank module and the optional header fields).
#pragma once

#include "platform/rt/value.h"

namespace vab::evaluations {

// ERT_KIMF2(lBrutto, lNapi): the criteria rows of the installation, the criteria window, and
// {criteria values (empty after Esc), row specs, title, criteria text}. The window stays open.
rt::Value ERT_KIMF2(const rt::Value& lBrutto, const rt::Value& lNapi);

// ERT_KIMF(lPostaz, lNapi, lFix): the report. lPostaz: the posted marker shown second and
// editable; lNapi: the daily retail form with its criteria; lFix: the daily retail turnover at
// once, one pass without criteria. Deleted (storno) headers take part for the time of the run.
void ERT_KIMF(const rt::Value& lPostaz, const rt::Value& lNapi, const rt::Value& lFix);

}  // namespace vab::evaluations
