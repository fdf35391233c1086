#include "sales/invoice_print/pauses.h"

#include <cmath>
#include <mutex>

#include "platform/gui/events.h"
#include "platform/rt/task.h"

namespace vab::sales {

namespace {

std::mutex gMutex;
PauseClock gClock;

}  // namespace

void printPause(double seconds, bool keyEnds) {
  if (!(seconds > 0)) return;
  PauseClock clock;
  {
    std::lock_guard lock(gMutex);
    clock = gClock;
  }
  if (clock) {
    clock(seconds, keyEnds);
    return;
  }
  // The other windows keep running while this one waits.
  if (keyEnds) gui::inkey(seconds);
  else rt::taskSleep(static_cast<int>(std::lround(seconds * 1000)));
}

void setPauseClock(PauseClock clock) {
  std::lock_guard lock(gMutex);
  gClock = std::move(clock);
}

}  // namespace vab::sales
