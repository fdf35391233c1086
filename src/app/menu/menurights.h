// Additions to an older menu table at start-up, and the rights editor of the menu rows with the
// deletion of the personal menu tables.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// Appends to the menu "MENU4" the rows of functions it lacks.
void MENUKIEG();
// The rights editor: only the unrestricted level (9) may change rights.
void MENUIEDIT();
// Whether the user has the unrestricted level 9; tells the user when not.
bool fullRightsOrSay();
// Edits the right level of a menu row in the picker's cell and stores it.
void MENUGET(const rt::Value& browse, int column, int record);
// Deletes the personal menu tables ("MENU*.DBF" but MENUDBF*) of the task's data directory;
// returns the names that could not be deleted.
std::vector<std::string> deletePersonalMenus();

}  // namespace vab
