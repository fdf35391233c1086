// The article-code check of the selection forms and its setting, the width of an article code,
// and the article-group table: whether it is kept in order, and building it from the articles.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// The entered article code is in the article table (lB not empty: the second article table); an
// empty code passes, and every code passes while the check is switched off (AGTLEV_A.TXT).
bool AGKOD_E(const rt::Value& lB = {});
// The width of an article code.
int AGKODLEN();
// Settings dialogs: the article-code check on or off; the article-group table ordered or not.
void CEGZAKTLEV();
void ACSKOD_SET();
// Builds the article-group table from the article master's group codes (field 8), on request.
void ACSKOD_GEN();

}  // namespace vab::sales
