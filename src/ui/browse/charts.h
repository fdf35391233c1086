// Charts of a browse: the data go to a work table, the chart module ZT_EXCEL draws them into a
// spreadsheet file and opens it with the desktop's handler.
#pragma once

#include <cstdint>

#include "platform/rt/value.h"

namespace vab::browse {

// Loads the chart module into `handle`; true (after the "not usable" message) when it is not
// there.
bool ZTEXCELLOADHIBA(int64_t& handle);
// A chart of one column against the browse's first column, one point per row of the browse.
void EXCELGRAF(const rt::Value& column);
// A chart of the current row: one point per numeric column that shows a field.
void EXCELGRAF_S(const rt::Value& browse, const rt::Value& fields);
// MultiChart's arguments are specified nowhere: the function is not usable in this version.
void MEXCELGRAF();

// The chart module's Chart(work table, title, series heading, category heading, rows + 1, kind):
// writes a spreadsheet file with the chart into the work directory and opens it; the file's
// path, or empty when it failed (the user has been told).
std::string chartModuleChart(rt::Args args);

}  // namespace vab::browse
