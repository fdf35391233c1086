// The processing log FELDNAPL: one row per started function (user/program, date, start time,
// end time, call text, notes). Optional: logged only where the table file exists at the first
// call of the run.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// A text entry appends a start row and returns its record number (the entry itself when the row
// could not be written); a record number writes the end time into that row, or with a note adds
// the note to its notes. Any other entry, or no log table: the entry, nothing written.
rt::Value FLDNAPLOZ(const rt::Value& entry, const rt::Value& note = {});
// The user name of logs and traces: cRogzNev when set, else the network user name.
std::string ZT_U_NEV();

namespace proclog_detail {
// Forgets the table-present decision of the run (tests).
void reset();
}  // namespace proclog_detail

}  // namespace vab
