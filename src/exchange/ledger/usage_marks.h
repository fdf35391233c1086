// Marking the articles and partners that no document refers to any more, in the current data
// and in the archives of the two previous years: their name gets "~" in front. Nothing is
// moved or deleted.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::ledger {

// The article run (AGTOR) and the partner run (PARTNER). The master is held as a whole for the
// run; the usage table (code, record number, count) is made unique in the work directory and
// removed on every way out. A name that fills its field is not cut to make room for the mark:
// it stays as it is and is named at the end of the run.
void CARCH();
void PARCH();

// One counting pass: every visible record of the table (opened without its indexes) adds 1 to
// the count of the usage table row whose code stands at `position` (and at `second`, when not
// 0). A table missing from the data directory (or, while an archive year is switched on, from
// its folder) is passed over.
void DBFELD(const rt::Value& descriptor, int position, int usageArea, int second = 0);

// What the last run of this task left unmarked because its name fills the field: code and name.
std::vector<std::string> unmarkedFullNames();

}  // namespace vab::ledger
