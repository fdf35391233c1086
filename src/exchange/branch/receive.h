// Receiving the accompanying files of the branch transfer: the movement and supply data files
// of another site copied from a diskette or the network folder into the TOVABBIT folder.
#pragma once

#include "platform/rt/value.h"

namespace vab::branch {

// Asks for the source, copies every "0*.DBF" there (with K_AGTOR.DBF when `withArticles` is not
// empty, and SZALLKOD.TXT) into TOVABBIT, each copy checked against its source before the source
// goes. True when every file of this run arrived; a file that did not is named and stays.
bool FBEMASOL(const rt::Value& withArticles = {});

}  // namespace vab::branch
