#include "platform/rt/clock.h"

#include <ctime>
#include <mutex>

namespace vab::rt::clock {

namespace {
std::mutex mu;
std::optional<TimePoint> fixedAt;

std::tm localTm(TimePoint t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}
}  // namespace

TimePoint now() {
  std::lock_guard lk(mu);
  return fixedAt ? *fixedAt : std::chrono::system_clock::now();
}
Date today() {
  std::tm tm = localTm(now());
  return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
std::string timeString() {
  std::tm tm = localTm(now());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}
double secondsSinceMidnight() {
  TimePoint t = now();
  std::tm tm = localTm(t);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  double s = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + static_cast<double>(ms / 10) / 100.0;
  return s;
}
void setFixed(std::optional<TimePoint> t) {
  std::lock_guard lk(mu);
  fixedAt = t;
}
void setFixedLocal(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  setFixed(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
}
void advance(std::chrono::milliseconds d) {
  std::lock_guard lk(mu);
  if (fixedAt) *fixedAt += d;
}
bool isFixed() {
  std::lock_guard lk(mu);
  return fixedAt.has_value();
}

}  // namespace vab::rt::clock
