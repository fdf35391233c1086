// The column filter of a table browse: Ctrl+S asks for a condition on the current column (or a
// text in every text column), finds the matching records and limits the browse to them; Alt+S
// ends it.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/browse.h"

#include "platform/rt/value.h"
#include "ui/browse/browsedata.h"

namespace vab::browse {

// The browse state the column belongs to: the thread's table browse when the column is one of
// its columns, else the thread's item-line browse.
std::shared_ptr<BrowseData> SZBRDATAGET(const rt::Value& column);
void OSZLOPSZURBE(const rt::Value& column, const rt::Value& textMode = {}, rt::Value* savedColours = nullptr);
void OSZLOPSZURKI(const rt::Value& column, const rt::Value& savedColours = {});
bool SZURESAKTIV(const rt::Value& column);

// The heading marks: the foreground colour numbers of heading rows 1 and 2 of a grid column.
constexpr long kMarkGreen = 4, kMarkNeutral = 7, kMarkOff = 1;
// True when the column's heading has text in its second row.
bool headingHasSecondRow(const gui::BrowseColumn& col);
// The caption of the filter's progress window.
std::string filterProgressTitle();

}  // namespace vab::browse
