// The information menu of the root window's menu bar (help, the firm's data, the maker's web
// page, quitting) and the run-wide choice between owner-drawn and plain menus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "util/byname.h"

namespace vab {

namespace gui {
class MenuBar;
}

void ALAPMENU(const std::shared_ptr<gui::MenuBar>& bar);
bool OWNERDRAWN();
using util::callOrSay;

namespace basemenu_detail {
void reset();
}

}  // namespace vab
