// Posting the departments' count sheets of one installation (LFOGASZ) against the stock as it
// was last frozen: department k is warehouse 10 + k; every difference is one correction
// movement posted to the live stock, and the count's marker refuses a second posting here and
// in the ordinary count posting alike.
#pragma once

namespace vab::stock::count {

// FOGLELTOLV: menu entry.
void FOGLELTOLV();

}  // namespace vab::stock::count
