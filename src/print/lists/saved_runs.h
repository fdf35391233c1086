// Saved lists run again: the browse of one kind and visibility with delete and quick-start pins
// (KIMLST), the run of an entry (KIMDOPROC) through the dispatcher or in place, the quick-start
// items and buttons of pinned entries (KIMUTFELD, KIMPROC) and the pick of a saved column set
// (KIMFELD). Saved texts are never compiled: the list key's call is handed to the dispatcher as a
// call text, kept criteria and the sort order are read as literals, positions are read as numbers.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The call text a list key holds: blanks trimmed, the column count and "{||" dropped when "{"
// stands in characters 1 to 4, the last character ("}") dropped.
std::string savedCallText(const std::string& listKey);
// The criteria text and the sort order of a KVFELT memo; `sort` stays NIL without a
// readable "S:{" line.
std::string splitSavedCriteria(const std::string& memo, rt::Value& sort);
// Positions named in a saved column or query-field text ("{2,4}", "1,3*,4", "SZLAFEJ1,3"):
// whole numbers above 0 in their order; "*" marks, table keys and anything else are skipped.
std::vector<long> savedPositions(const std::string& text);
// An entry is visible at this workstation: public, or private to exactly this station's id.
bool savedListVisible(const std::string& owner, const std::string& station);

void KIMLST(const rt::Value& kind = {}, const rt::Value& own = {});
void KIMSETBM(int pos, int flag);
void KIMDOPROC(const rt::Value& withCriteria = {}, const rt::Value& here = {});
void KIMUTFELD(rt::Value& items);
std::string KIMPROCBLK(const rt::Value& record);
void KIMPROC(const rt::Value& record);
// KIMFELD(cKey, nKind, aAll[, aAll2, @aOut2]); `argCount` the number of arguments passed.
rt::Value KIMFELD(const rt::Value& key, const rt::Value& kind, const rt::Value& all, const rt::Value& all2, rt::Value* out2,
                  size_t argCount);

}  // namespace vab
