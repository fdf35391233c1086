// The program font size and the zoom of the character cell (menu items), the zoom position for
// the menu, the character screen of the desktop and the program font's size.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vab {

// The question before a change that needs a restart; true on the yes letter of the language.
bool restartConfirmed();
void RFONTMERET();
void RFONTNAGYIT();
// Position (1-based) of the stored zoom among the percentage texts; 1 when none matches.
int TORZFELD(const std::vector<std::string>& percentages);
// {columns, rows} of the character screen for the desktop.
std::pair<int, int> KEPMODGET();
double ZTBETUSIZE();

}  // namespace vab
