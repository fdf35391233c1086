// Selecting a count: the descriptors of the count lines (leltarw / leltar) and of the stock
// (raktar) are pointed at one count's files for the calling task only. Other tasks keep seeing
// the base tables LELTAR and RAKTAR while a count is selected here. A run is:
//   if (!LELTARSET()) return;           // nothing chosen: stop, never work on LELTAR / RAKTAR
//   ... DBSELECT(countLines()) / DBSELECT(countStock()), LELTRAKGET(selectedLinesFile()) ...
//   LELTARRESET();
// The selection also ends when the task ends.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/value.h"

namespace vab::stock::count {

// Lets the user choose a count and points the task's descriptors at it. A non-empty branch flag
// lists branch counts too. Header installations pick a header record; `header` receives
// {count number, warehouse, status} (empty when none was picked). True when a count was chosen;
// false leaves the base names in place (the message is shown here).
bool LELTARSET(const rt::Value& branch = {}, rt::Value* header = nullptr);
// Puts the base names back for the calling task.
void LELTARRESET();
// Points the task's descriptors at the plain count named by a directory entry
// "LEL" + code + "_" + warehouse + ".DBF" (LEL40315_2.DBF): file LEL40315.DBF, warehouse 2.
void LELTARSETM(const std::string& name, std::string* file, int* warehouse);

// Points the task's descriptors at the count of `code` without asking: plain names (LEL/RAK)
// or those of header and branch counts (LE/RA).
void selectCount(std::string_view code, bool plain);

// The count-lines descriptor as the calling task sees it (leltarw), NIL when there is none.
rt::Value countLines();
// The stock descriptor as the calling task sees it: the frozen copy while a plain count is
// selected.
rt::Value countStock();
// raktarw as the calling task sees it: the live stock table under header installations, the
// same descriptor as countStock() elsewhere.
rt::Value liveStock();
// The count-lines file name of the task's selection ("LELTAR" when nothing is selected).
std::string selectedLinesFile();
// True while the calling task has a count selected.
bool countSelected();

// The window of the count-header pick lists: centred, as the forms over it.
rt::Value headerPickWindow();

// The counts offered for choice: (label, file name) sorted by label, the label "2024.03.15" or
// "3.bolt 2024.03.15" for a branch count; the date of a plain code is told by its files' dates.
std::vector<std::pair<std::string, std::string>> countChoices(bool branch);

}  // namespace vab::stock::count
