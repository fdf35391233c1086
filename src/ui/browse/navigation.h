// The navigation blocks of a table browse: straight over its table, over a work table whose
// first field names the table's records, or over a row list collected once for a bounded range.
#pragma once

#include "platform/rt/value.h"
#include "ui/browse/browsedata.h"

namespace vab::browse {

// The eight navigation blocks, in this order, as one array value.
enum NavBlock { kSkip = 1, kGoTop, kGoBottom, kPhyPos, kPos, kGoPos, kFirstPos, kLastPos, kNavCount = kLastPos };

// Builds the blocks for the browse of `data` and installs them (navInstall). `ownArea` is the
// area that was selected when the generator began; bounds are the generator's lower and upper
// bound blocks. In row-list mode the table must stand on the first record of the range.
rt::Value navBuild(BrowseData& data, int ownArea, const rt::Value& lowerBound, const rt::Value& upperBound);
// The blocks of the row-list mode: they walk cWBFileNev by nRow and move the table to the
// listed record.
rt::Value rowListBlocks(BrowseData& data);
// Makes `nav` the browse's blocks (the grid gets those it reads) and keeps the whole set.
void navInstall(BrowseData& data, const rt::Value& nav);
// The set installed last (NIL before any).
rt::Value navCurrent(const BrowseData& data);

// The relative position (0 to 100) of the area's current record in its active order, and the
// move to such a position.
double relativePosition(int area);
void goRelativePosition(int area, double percent);

}  // namespace vab::browse
