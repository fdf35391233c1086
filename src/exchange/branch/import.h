// The head office's import of a branch's archive, and the merge of every waiting archive.
#pragma once

#include <string>

#include "exchange/branch/import_frame.h"
#include "platform/rt/value.h"

namespace vab::branch {

// Takes one branch's archive and merges its tables: true only when it was merged whole.
// `keepFolder`: the sections read what lies in the received folder (nothing unpacked);
// `restricted`: the restricted run; `branch`: no dialog, that branch's archive from the data
// directory.
bool DATAIMPORT(const rt::Value& keepFolder = {}, const rt::Value& restricted = {}, const rt::Value& branch = {});
// Merges the waiting archives of branches 01 to 10 in turn; one merged whole is erased.
void RABEMAS();

// A branch id as the dialog takes it: blanks become "0"; two digits or nothing.
std::optional<std::string> branchId(const std::string& typed);
// The sections in the order an import runs them (the document tables first, then those
// registered by name that are there), with the end of the run where the cash tables are missing.
std::vector<const ImportSection*> importOrder(const ImportFrame& frame);

}  // namespace vab::branch
