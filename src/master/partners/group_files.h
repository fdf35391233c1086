// What follows a saved partner record in the installations that keep it: the group selection
// files (one small table per customer/supplier kind listing its partners) and the shared copy of
// the partner table in the "PARTNERK" folder next to the data (or, from there, the parent).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

// The descriptor of the group file of `kind` ("PARTI" + kind, indexes "PART1"/"PART2" + kind),
// made for each caller: two windows never share one pointed at another kind.
rt::Value PCSOPISET(const rt::Value& kind);
// Brings the groups of the current partner record up to date; `kindBefore` its kind before the
// change (empty for none).
void PARTKIVUPD(const rt::Value& kindBefore = {});
// Adds the current partner to the group `kind`, or with `remove` not empty marks its entry
// deleted there.
void PARTKIVUPD1(const rt::Value& kind, const rt::Value& remove = {});
// Builds the group files again from the partner table (`erase` not empty: erased first).
void PARTKIVGEN(const rt::Value& erase = {});
// Writes the current partner record into the shared copy: mode 1 new, 2 changed, any other
// removed. Codes of 99000 and above are never written there.
void ZAPARTUPDATE(const rt::Value& mode);
// The folder of the shared copy for the partner table found at `partnerPath` from the data
// directory `dataDir`: "..\" from inside a "PARTNERK" folder, else "PARTNERK\" beside the table.
std::string sharedCopyDir(const std::string& partnerPath, const std::string& dataDir);

}  // namespace vab::partners
