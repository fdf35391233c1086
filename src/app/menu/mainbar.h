// The main menu bar: after the information menu, the processing menu from the menu table, the
// settings menu, the tools menu and the lists menu; the quick-start list is collected on the way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class MenuBar;
}

// Empties `quick` and fills it; returns the last submenu made.
rt::Value CREATEMENUSYSTEM(const std::shared_ptr<gui::MenuBar>& bar, rt::Value& quick, const std::string& rootId = {});
// The text-pattern table's maintenance browse, then every table of the thread closed.
void DBKARBSZM();

namespace mainbar_detail {
// The call texts the settings and tools menus hand the dispatcher.
std::vector<std::string> dispatchedCalls();
}  // namespace mainbar_detail

}  // namespace vab
