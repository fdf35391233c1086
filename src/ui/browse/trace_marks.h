// Change-trace marks in a table browse (Ctrl+T): the second column of a record that was changed
// after it was recorded (for a document header: one of whose lines was) is drawn marked.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// Switches the marking on for the browse of `state`, when the change trace exists.
void TRATKIV(const rt::Value& state);
// Whether the current record of the browsed table (current work area) is marked; `entry`, when
// an array, receives the trace entry's fields (their empty values when not marked).
bool TRVOLT(const rt::Value& state, const rt::Value& entry = {});

}  // namespace vab::browse
