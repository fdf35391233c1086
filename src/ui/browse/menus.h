// The header menu (right click on a column heading) and the row context menu (right click on
// the data area) of a table browse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/menu.h"
#include "platform/rt/value.h"

namespace vab::browse {

// Builds the header menu for column nCol of the browse (entries enabled as the column allows)
// without showing it; HEADERMENU shows it at aPos.
std::shared_ptr<gui::Menu> headerMenu(int nCol, const rt::Value& browse, const rt::Value& dbWork);
void HEADERMENU(const rt::Value& pos, int nCol, const rt::Value& browse, const rt::Value& dbWork);
void CCONCONTEXTMENU(gui::Menu& menu);
void BMITEMSELECTED(int item, const rt::Value& column, const rt::Value& dbWork);
void OSZLOPTAG(const rt::Value& column);
std::shared_ptr<gui::Menu> CONTEXTMENU(const rt::Value& browseData, const rt::Value& workFlag, const rt::Value& descriptor,
                                       const rt::Value& sumSpec, const rt::Value& window);
// Adds the e-mail entry when mail can be sent: the mail module's MailKuld is registered and
// its settings table ZT_MAIL exists (decided once per run).
void BRADDMAILMENU(gui::Menu& menu, const rt::Value& browse);

// Pops a heading menu up over the browse at `pos`; the menu is kept alive after the call
// returns, until the next heading menu replaces it.
void popupHeadingMenu(const std::shared_ptr<gui::Menu>& menu, const rt::Value& browse, const rt::Value& pos);

// The key of a command posted to the browse as a keyboard event.
void postKeyTo(const rt::Value& browse, int key);
// A block posting the key to the browse (a menu entry's action).
rt::Value postKeyBlock(const rt::Value& browse, int key);
// The caption in the user's language from {Hungarian, German, English, Serbian}.
std::string menuText(std::vector<const char*> four);
// The entries saving and loading a column layout (the window: the layout picker's parent,
// the current window when NIL).
void addLayoutEntries(gui::Menu& menu, const rt::Value& state, const rt::Value& window);

namespace menus_detail {
// Forgets whether mail can be sent (tests).
void reset();
}  // namespace menus_detail

}  // namespace vab::browse
