// EVVALT: the current data or an archive year's folder first on the data path list.
#pragma once

namespace vab::tools {

void EVVALT();

namespace year_path_detail {
// Forgets the path list kept from before the first switch (tests).
void reset();
}  // namespace year_path_detail

}  // namespace vab::tools
