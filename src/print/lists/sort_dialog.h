// The sort-order dialog of the lists: up to three levels, each the number shown before a field
// in the criteria window(s). In a saved report's run it starts from the saved order and hands
// back the numbers the query counts.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// SORTBEKER(@aSor, field count, default): aSor receives three texts (blank: no level); all
// blank after Esc, the Back button or the window's close button.
void SORTBEKER(rt::Value& sor, const rt::Value& count = {}, const rt::Value& def = {});
// The VALID of level n (2 or 3): false, after a message, when an earlier level holds the same
// number.
bool JOSOR(const rt::Value& sor, int n);
// The levels' tooltip: the help text, "|" and the sort hint.
std::string SORTTOOL(const rt::Value& help);

// The dialog's preparation without the window: the levels at their width, pre-filled from a
// saved order through the translations; returns the highest number that may be typed.
double prepareSortLevels(rt::Value& sor, const rt::Value& count, const rt::Value& def, int& width);
// Typed numbers turned into the query's numbers through the translations (aSortEltol).
void translateSortLevels(const rt::Value& sor);

}  // namespace vab
