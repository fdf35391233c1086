// One-number prompts: the starting line of a delivery note and the day's exchange rate.
#pragma once

namespace vab::sales {

// The line number to start from; after Esc what was entered so far (0 when nothing).
double SZALLKEZDTET();
// The day's exchange rate (five decimals); after Esc what was entered so far.
double NAPIARF();

}  // namespace vab::sales
