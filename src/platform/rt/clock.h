// The clock behind DATE(), TIME() and SECONDS(). Tests can fix it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab::rt::clock {

using TimePoint = std::chrono::system_clock::time_point;

// Local time now, or the fixed time when one is set.
TimePoint now();
Date today();
// "hh:mm:ss"
std::string timeString();
// Seconds since midnight, with hundredths.
double secondsSinceMidnight();

// Fixes the clock (tests); nullopt returns to the real clock.
void setFixed(std::optional<TimePoint> t);
// Fixes the clock at a local date and time.
void setFixedLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Moves a fixed clock on (tests of timed retries).
void advance(std::chrono::milliseconds d);
bool isFixed();

}  // namespace vab::rt::clock
