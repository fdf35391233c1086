// The waits between the documents of a batch print and after each command given to the cash
// register. They go through one clock that tests can replace, so that no test sleeps.
#pragma once

#include <functional>

namespace vab::sales {

// Waits `seconds` (nothing at 0 or below); with `keyEnds` a key press ends the wait early.
void printPause(double seconds, bool keyEnds);

// Replaces the clock of the waits; an empty function puts the real one back.
using PauseClock = std::function<void(double seconds, bool keyEnds)>;
void setPauseClock(PauseClock clock);

}  // namespace vab::sales
