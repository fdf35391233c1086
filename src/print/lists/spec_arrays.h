// Column sets of the list functions put together: a table's columns seen through a code look-up
// from another table, two sets joined, and the test whether a column is already in a set.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// FLDSPECADD(cSpecs, cTable, xKey [, cViaTable, xViaKey]): one look-up column {desc, xKey, e}
// (or {via, xViaKey, {desc, xKey, e}}) per element e of the set named cSpecs; the set and the
// descriptors are variables looked up by name. `argCount` is the number of arguments passed.
rt::Value FLDSPECADD(const rt::Value& specsName, const rt::Value& tableName, const rt::Value& key,
                     const rt::Value& viaName, const rt::Value& viaKey, size_t argCount);
rt::Value TOMBSUM(const rt::Value& a, const rt::Value& b);
// aSet followed by the elements of aAdd that aSet does not hold (NINCSFLDELEM).
rt::Value TOMBSUMS(const rt::Value& set, const rt::Value& add);
// True when xElem is not an array spec found in aSet.
bool NINCSFLDELEM(const rt::Value& set, const rt::Value& elem);
// Whether two column specs denote the same column.
bool FEGYEZIK(const rt::Value& x, const rt::Value& y);

}  // namespace vab
