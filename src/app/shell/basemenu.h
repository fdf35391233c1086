// The information menu of the root window's menu bar (help, the firm's data, the maker's web
// page, quitting) and the run-wide choice between owner-drawn and plain menus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class MenuBar;
}

void ALAPMENU(const std::shared_ptr<gui::MenuBar>& bar);
bool OWNERDRAWN();
// Calls a routine of a module that is not there yet by name; without it the user is told that
// `what` is not available, never left without an answer.
rt::Value callOrSay(const char* name, std::vector<rt::Value> args, const std::string& what);

namespace basemenu_detail {
void reset();
}

}  // namespace vab
