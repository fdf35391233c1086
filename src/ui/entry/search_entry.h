// Numbers and record numbers typed into a browse's search field: the browse hands over the key
// that started the entry, the field takes the rest, and Enter (or a full field) ends it.
#pragma once

#include "platform/rt/value.h"

namespace vab::entry {

// NUMADATBE(oBrowseData, @nNumber, cStart): the numeric search entry. `number` gets the number
// typed (0 when none). Returns 27 when cancelled, otherwise the last key that arrived as an event
// of its own, NIL when none. A click on one of the browse's letter buttons types its letter; a
// click on a button captioned "Enter" ends the entry without a number.
rt::Value NUMADATBE(rt::Object& browseData, double& number, const rt::Value& start = {});
// RECNOADATBE(oBrowseData, @nRecNo): the go-to-record-number entry, eight digits at most.
rt::Value RECNOADATBE(rt::Object& browseData, double& recNo);

}  // namespace vab::entry
