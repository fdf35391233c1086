// The saved-lists table KIMUTVEZ: one record per saved list (list key, name, query fields,
// columns, owner, kept criteria, quick-start marks), its descriptor, the presence test, the
// workstation's quick-start position and the upgrade of an older structure to seven fields.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// A new descriptor on every call: orders KIMUTPRC (list key) and KIMUTNEV (name, case-folded).
rt::Value KIMUTFILE();
// The table is found on the data path and also in the current directory or under cRegiDir.
bool VANKIMUT();
// This workstation's line in the workstation list of the menu table's record 1; 1 when absent.
int FELHNEVPOS();
// The selected table's current record has a non-blank character at nPos of its field 7.
bool BOOKMARKSOR(int nPos);
// Brings a table of 4 to 6 fields to the seven fields, keeping the records; true when the table
// has (or already had) them all.
bool KIMUTCONV();

}  // namespace vab
