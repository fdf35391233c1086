// The header counts of one installation (LVOZOVE): a count's header in LFEJ, its counted items
// in LTET. The items of a header are summed per article (each article once, in the order it
// first occurs; an item with its exclusion mark filled takes no part) into count lines, and the
// packaging units that a count's quantities make up are written for an outside reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::count {

// The items of header `number` summed per article: (article number, quantity) in the order of
// first occurrence (item table in its first order, exclusion mark empty, deleted ones left out).
std::vector<std::pair<rt::Value, double>> headerItemTotals(const rt::Value& number, const std::string& progressText);

// VOZLELTCOPY: fills the current work area (the caller's empty count lines) with the totals of
// header `number`; with `hold` the appended lines stay locked for the caller.
void VOZLELTCOPY(const rt::Value& number, const rt::Value& hold = {});
// VOZUJLELT: picks an open header; `browse` empty: its items become a new count line file
// LEL<code> (an existing count file is never written over) and the header is marked "9";
// otherwise its items are shown.
void VOZUJLELT(const rt::Value& browse = {});
// VOZGONGY: the packages of both packaging pairs that the chosen count's lines make up, written
// to CIKKSZ.TXT and DARAB.TXT (a pair without units per package is left out and named).
void VOZGONGY();

}  // namespace vab::stock::count
