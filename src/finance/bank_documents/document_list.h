// The bank document list in its modes: the document list (2 modify, 3 delete, 4 view), the
// pending documents of one kind and statement (5, for a caller that passes both, such as an
// outside statement window), the unpaid transfers and collections (6) and the documents not yet
// coded after the last ledger closing (7); and the refresh of a browse after a document was added.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// BBIZ_LST(nKod[, bTip, nKivonat]): the list of the mode, modal in the calling task; everything it
// changed (hot keys, F11/F12, the deleted setting, the work area, its work table) is given back on
// every way out.
void BBIZ_LST(const rt::Value& nKod, const rt::Value& bTip = {}, const rt::Value& nKivonat = {});
// BBIZ_MOD(nKod): the menu's way in, BBIZ_LST with the mode alone.
void BBIZ_MOD(const rt::Value& nKod);
// BBBRFRESH(result, added, browse): a browse object moved to its last row and redrawn when the
// window stored something and added a document.
void BBBRFRESH(const rt::Value& result, const rt::Value& added, const rt::Value& browse);

// The pending-list title of an own account and kind name: "<account> banksz. függő <name>ok",
// "-k" after a name ending in "o".
std::string pendingTitle(const std::string& account, const std::string& kindName);

}  // namespace vab::finance::bank
