// The partner list drawn by criteria: selection, label marking and deletion marking.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// Criteria window, sort order, then a browse of the matching partners, again and again until
// the criteria window is left. `cJel` empty: the selection list with the partner keys; a
// one-character text: marking for address labels with that mark (`compact` logical: the short
// columns); anything else: deletion marking. `field`, `position`, `edit` as in PARTLST.
void PARTLEV(const rt::Value& cJel, const rt::Value& compact = {}, const rt::Value& field = {},
             const rt::Value& position = {}, const rt::Value& edit = {});

}  // namespace vab::partners
