// The program-wide screen size in character rows and columns, and the user's zoom of the
// character cell (the zoom file "TORZ" + station + ".TXT").
#pragma once

#include <string>
#include <utility>

namespace vab {

// With an argument stores MAX(n, 25 + extra rows of a tall desktop); returns the stored rows.
int RMAXROW();
int RMAXROW(double n);
// With an argument stores MAX(n, 80); returns the stored columns.
int RMAXCOL();
int RMAXCOL(double n);
// The zoom file: the settings file's base name with "MENT" replaced by "TORZ", plus ".TXT".
std::string zoomFileName();
// {horizontal, vertical} zoom percentages, each 100 unless the zoom file gives 100 to 150.
std::pair<int, int> RTORZFELD();

}  // namespace vab
