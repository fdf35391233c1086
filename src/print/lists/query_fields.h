// The query field list of a saved report ("SZLAFEJ1,3,7SZLATET2,5": a table's file name
// followed by the positions of the criteria its window offers) and the look-up that the criteria
// window and the query prompt make in it.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// LEVVEZSTR(cKey, aSpecs, aControls, nOffset), reading cLekFldSpec (and, with a numeric offset,
// appending to aSortEltol with nFeltDb) by name.
// With controls (an array with elements): the mapping entries {position, spec, control} of the
// criteria the list names for cKey, in the order of aSpecs; with a numeric offset a
// sort translation entry {position in the reduced list, offset + position, nFeltDb + count} is
// appended to aSortEltol for each. Without controls: the first character of cKey's entry list
// when it is a digit, else "".
rt::Value LEVVEZSTR(const rt::Value& key, const rt::Value& specs = {}, const rt::Value& controls = {},
                    const rt::Value& offset = {});

// The positions that the field list `spec` gives for `key` (empty when the key is absent or
// its first number is not above zero); positions are whole numbers above zero, each once.
std::vector<long> queryFieldPositions(const std::string& spec, const std::string& key);

}  // namespace vab
