// The array picker's column filter and sort, its heading menu and its data-area menu. Both the
// filter and the sort keep the rows as they were in the state's aArraySav, and ending either
// puts them back.
#pragma once

#include <memory>

#include "platform/gui/menu.h"
#include "platform/rt/value.h"

namespace vab::browse {

void AOSZLOPSZURBE(const rt::Value& column);
void AOSZLOPSZURKI(const rt::Value& column);
void AOSZLOPSORT(const rt::Value& column, const rt::Value& end = {});
// Builds the heading menu of column nCol without showing it; AHEADERMENU shows it at aPos.
std::shared_ptr<gui::Menu> aHeaderMenu(int nCol, const rt::Value& browse);
void AHEADERMENU(const rt::Value& pos, int nCol, const rt::Value& browse);
void ACONCONTEXTMENU(gui::Menu& menu);
void AMITEMSELECTED(int item, const rt::Value& column);
std::shared_ptr<gui::Menu> ACONTEXTMENU(const rt::Value& state, const rt::Value& window);
void ABRGOBOTTOM();

}  // namespace vab::browse
