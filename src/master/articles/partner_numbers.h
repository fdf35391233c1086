// The article numbers and names that partners use for our articles (table MCIKK), kept one
// partner at a time.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::articles {

// Asks for partner codes until Esc and opens the maintenance for each.
void MSCIKK();
// One partner's numbers: every article in a work table of the work directory, edited in a browse,
// then, when the clerk agrees, written into MCIKK: a new or changed number in place, a cleared one
// removes its row. The work table's files are removed however the run ends.
void PCIKKKARB(const rt::Value& nPart);
// The one-row form of that browse over the work table `aDbf`.
void MSCKARB(const rt::Value& aDbf);
// The name of the article `code` from the open article table (blanks of the name's width when
// there is none); the article table's record and order and the current area stay as they were.
std::string MCNEV(const rt::Value& code);

}  // namespace vab::articles
