// The per-user work copies of a new incoming supply: "BSZFEJ" and "BSZTET" followed by one
// letter, in the task's data directory. The letter is claimed through KOVWKERES, so two
// workstations never share one, and the header copy stays claimed while its entry is open; a
// copy left by a stopped entry is reclaimed on a later day only when nobody holds it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::purchase::supplies {

// BSZLA_FILE(lNew): with lNew a new letter is claimed and remembered for this task's entry
// (all letters taken: the clerk is told and "" comes back); always the remembered letter, ""
// before the first claim.
std::string BSZLA_FILE(bool lNew);
// BSZERASE(cBase): erases cBase + the letter with .DBF, .NTX, .DBT and .CDX; a missing file is
// no error. The caller closes the table first. The letter's claim goes with the header copy.
void BSZERASE(const std::string& cBase);

// The descriptor of the work copy named `workName` made from the real one: its own head and
// first index named after the work file, the field titles and headings shared, no other index.
rt::Value workDescriptor(const rt::Value& real, const std::string& workName);
// Creates the work copy cBase + letter with the structure of the real table open in `realArea`
// and opens it in order 1 without a lock; its descriptor, or NIL when it could not be made.
// `area` receives its work area.
rt::Value createWorkCopy(const rt::Value& real, int realArea, const std::string& cBase, int* area = nullptr);

namespace work_copies_detail {
// Forgets the current task's letter (tests).
void forget();
}  // namespace work_copies_detail

}  // namespace vab::purchase::supplies
