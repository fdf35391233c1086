// Array functions. Arrays have reference semantics: these change the array they are given.
// Positions are 1-based; start and count follow the language (start defaults to 1, count to the
// rest of the array) and ranges past the end are cut to the array.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

// ARRAY(n[, m...]): nested arrays of NIL.
Value arrayNew(const std::vector<int64_t>& dims);
// AADD: appends, returns the value.
const Value& aadd(Array& a, Value v);
// ASIZE: grows with NIL or cuts.
void asize(Array& a, int64_t n);
// ASCAN: the first position from `start` (within `count` elements) whose element equals `what`
// under the "=" rule (elements of another type never match), or, when `what` is a block, for
// which the block called with (element, position) returns .T.; 0 when none.
size_t ascan(const Array& a, const Value& what, int64_t start = 1, int64_t count = -1);
// ASORT: sorts `count` elements from `start` in place. Without a block the order is that of
// the values (NIL, logicals, numbers, dates, texts when types mix); with a block, {|x,y| ...}
// returns .T. when x goes before y. The sort is stable and the array is rewritten only once the
// sort completed, so a block that fails or is inconsistent cannot damage the array.
void asort(Array& a, int64_t start = 1, int64_t count = -1, const Value& block = Value());
// ADEL: removes the element, shifts the rest left, NIL at the end (length unchanged).
void adel(Array& a, int64_t pos);
// AINS: shifts right from `pos`, NIL at `pos`, the last element falls off (length unchanged).
void ains(Array& a, int64_t pos);
// ACLONE: a deep copy of nested arrays (blocks and objects are shared).
ArrayPtr aclone(const Array& a);
// AEVAL: calls the block with (element, position) for `count` elements from `start`.
void aeval(Array& a, const Value& block, int64_t start = 1, int64_t count = -1);
// ATAIL: the last element, NIL for an empty array.
Value atail(const Array& a);
// AFILL: stores the value into `count` elements from `start`.
void afill(Array& a, const Value& v, int64_t start = 1, int64_t count = -1);
// ACOPY: copies `count` elements of `src` from `start` into `dst` from `target`; `dst` does not
// grow.
void acopy(const Array& src, Array& dst, int64_t start = 1, int64_t count = -1, int64_t target = 1);

}  // namespace vab::rt
