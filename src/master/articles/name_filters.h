// Name and stock filters of the article and partner browses: a hot key turns the code-table
// browse into a filtered view by giving it navigation that visits only the records a filter lets
// through, without a work table. The caller keeps two variables between presses that hold the
// browse's own navigation while a filter is on (empty while none is).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::master {

// Article browses: each press steps between the name filter (the search field's text in the
// article name), the caller's stock filter, both together and no filter. The last name filter
// is the current window's own.
void BRKSZLSZUR(const rt::Value& site, const rt::Value& stockFilter, rt::Value& skip, rt::Value& top);
// Partner picker: the name filter of the search field's text, or none when the field is empty.
void BRPARTSZUR(rt::Value& skip, rt::Value& top);

namespace name_filters_detail {
// The search text of the thread's browse, upper-cased without trailing blanks.
std::string searchText(const rt::Value& state);
// The name filter of a text: passes when the text occurs in the upper-cased field 2.
rt::Value nameFilter(const std::string& text);
// Installs `filter` from the current record on (see BRKSZLSZUR); false, after the no-data
// message and back on `noted`, when no record passes.
bool applyFilter(const rt::Value& grid, const rt::Value& state, const rt::Value& filter, rt::Value& skip, rt::Value& top,
                 uint32_t noted);
// Puts the browse's own navigation back (only while a saved one exists); true when it did.
bool removeFilter(const rt::Value& grid, const rt::Value& state, rt::Value& skip, rt::Value& top);
}  // namespace name_filters_detail

}  // namespace vab::master
