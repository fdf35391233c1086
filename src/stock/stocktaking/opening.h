// Opening a count for today: its lines table, the frozen copy of the stock and its warehouse
// file, or under the header installation a header record.
#pragma once

namespace vab::stock::count {

// The menu entry: asks, then makes the count's files (a count already opened today is kept as
// it stands; a count of the same code from another year is refused).
void LELTARINIT();

}  // namespace vab::stock::count
