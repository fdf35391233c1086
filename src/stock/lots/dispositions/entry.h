// Dispositions of incoming supplies: an item of an article with a type is split into rows of
// pieces, each with a disposition code, a design code and a special sale price; the rows wait in
// the user's copy of the lot table until the supply is saved, and then every piece becomes a lot.
// Reached by name from the incoming-supply screens.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock::lots {

// DISPOFELV(cWorkName, nItem, cArticle, nQuantity, @nArea): the entry window of one supply line;
// true when the entered rows were written to the lot copy (its work area in nArea).
bool DISPOFELV(const rt::Value& workName, const rt::Value& item, const rt::Value& article, const rt::Value& quantity,
               rt::Value& area);
// DISPBESUMIR(): the running total of the entry table (pieces × quantity per piece), shown below
// the window. Always true.
bool DISPBESUMIR();
// The running total as DISPBESUMIR last showed it in this task.
std::string lastEntryTotal();
// DISPOKELL(cArticle): the article is received in dispositions (lFemir and a type).
bool DISPOKELL(const rt::Value& article);
// DISZPOELL(cArticle, nArea, lUseKey, xKey): no disposition needed, or the copy has one.
bool DISZPOELL(const rt::Value& article, const rt::Value& area, const rt::Value& useKey, const rt::Value& key);
// DISPOOK(nArea, @cMissing, lUseKey, xKey): every line of the current table passes DISZPOELL;
// cMissing lists the article codes that do not.
bool DISPOOK(const rt::Value& area, rt::Value& missing, const rt::Value& useKey, const rt::Value& key);
// DISZPOSZALL(nSupply): a lot of the supply has been sold from (said to the user).
bool DISZPOSZALL(const rt::Value& supply);
// DISPBEFELD(nArea, nSupply): one lot per piece of the copy's rows; the copy goes once every
// piece is a lot.
void DISPBEFELD(const rt::Value& area, const rt::Value& supply);

}  // namespace vab::stock::lots
