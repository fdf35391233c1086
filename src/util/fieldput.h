// One field of the current record written outside an entry form, under a record lock that is
// taken (and given back) only when the caller does not hold it already.
#pragma once

#include <cstdint>

#include "platform/rt/value.h"

namespace vab::table {
struct FieldDef;
}

namespace vab {

// True when the value was written. A refused lock writes nothing and leaves the one-line trace
// "XFhhmmss.LOG" in the work directory.
bool FIELDPUT_R(int field, const rt::Value& value);
// Whether the record is among the locked records of the work area (alias or number; empty:
// the current one). The current work area stays current.
bool REKLOCKOLT(int64_t record, const rt::Value& area = {});

// Whether a value has the type a field of that definition stores (text in a character or memo
// field, and so on); a value that does not fit is better left out than written converted.
bool fitsField(const table::FieldDef& field, const rt::Value& value);

}  // namespace vab
