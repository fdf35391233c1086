// The processing menu is not coded in the program: it is built at start-up from the menu table
// MENUDBF, one row per entry (menu id, captions per language, call text, quick-start marks per
// workstation position, required right, help lines, supplementary-menu code, group). Each
// built menu keeps in its cargo one entry per item: {help line, call text, right} for a function
// item, {} for a separator or a submenu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

namespace gui {
class MenuBase;
}

// The descriptor of the menu table.
rt::Value MENUDBF();
// Builds the processing menu (root id "MENU") and the supplementary menus on the bar, appends the
// workstation's quick-start entries to `quick`, and leaves item 2 of the bar disabled. An empty
// table is first filled by the menu module's MenuGen.
void MENUFELD(const std::string& rootId, const std::shared_ptr<gui::MenuBase>& bar, rt::Value& quick);
// The help line of a marked item in the main status bar.
void MENUHELP(int item, const rt::Value& menu);
std::string KIEGMENUSORT(std::string_view codes);
std::string RNETID();
// The line number of the workstation id in the "|"-separated list, 0 when absent.
int FELHNETID(std::string_view id, std::string_view list);
std::string VALIDSTR(std::string_view text);
// Captions in two languages: not Hungarian and MENU2LNG.TXT found; decided once per run.
bool MENUKETNYELV();
// Lists the call texts of the menu table whose function does not exist.
void MENUFUNCELL();

namespace menutable_detail {
// Forgets the two-language decision (tests).
void reset();
}  // namespace menutable_detail

}  // namespace vab

namespace vab::menugen_detail {
// The number of rows the menu module writes into an empty table.
size_t planRows();
// The call texts of the plan's function rows.
std::vector<std::string> planCalls();
// The captions of the plan's rows (submenus and items; separators left out), in plan order.
std::vector<std::string> planCaptions();
// A function row of the plan: the caption of the submenu that holds it, its caption, its call text.
struct PlanItem {
  std::string menu;
  std::string caption;
  std::string call;
};
// The plan's function rows in plan order, each with the submenu the built menu shows it in.
std::vector<PlanItem> planItems();
}  // namespace vab::menugen_detail
