#include "print/screen_size.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

// Empty (0) until the root window's set-up stores them; read as the grid's defaults meanwhile.
std::atomic<int> gRows{0};
std::atomic<int> gCols{0};

void syncGrid() {
  gui::Grid g = gui::grid();
  if (gRows > 0) g.rows = gRows;
  if (gCols > 0) g.cols = gCols;
  gui::setGrid(g);
}

double desktopHeight() {
  Value v = util::callIfExists("APPDESKTOPY");
  if (v.isNumeric()) return v.asNumber();
  return gui::Window::desktopSize().height;
}

double cellHeight() {
  Value v = util::callIfExists("DEF_FONTHEIGHT");
  if (v.isNumeric() && v.asNumber() > 0) return v.asNumber();
  return gui::grid().cellHeight;
}

int percent(const std::string& s) {
  // The value of a text as the runtime reads it: leading blanks, then digits.
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  return std::atoi(s.c_str() + i);
}

}  // namespace

int RMAXROW() { return gRows > 0 ? gRows.load() : gui::grid().rows; }

int RMAXROW(double n) {
  const double h = desktopHeight();
  int extra = 0;
  if (h >= 768) {
    const double ch = cellHeight();
    if (ch > 0) extra = static_cast<int>(std::trunc((h - 768) / (2 * ch)));
  }
  gRows = static_cast<int>(std::max(std::trunc(n), 25.0 + extra));
  syncGrid();
  return gRows;
}

int RMAXCOL() { return gCols > 0 ? gCols.load() : gui::grid().cols; }

int RMAXCOL(double n) {
  gCols = static_cast<int>(std::max(std::trunc(n), 80.0));
  syncGrid();
  return gCols;
}

std::string zoomFileName() {
  const std::string base = util::callIfExists("SETMEMFILE").stringOr("MENT");
  const size_t m = base.find("MENT");
  return (m == std::string::npos ? base : base.substr(0, m) + "TORZ" + base.substr(m + 4)) + ".TXT";
}

std::pair<int, int> RTORZFELD() {
  std::pair<int, int> out{100, 100};
  std::string found = util::callIfExists("FILEPATH", {Value(zoomFileName())}).stringOr("");
  if (found.empty()) return out;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(found), text)) return out;
  const int h = percent(text.substr(0, 3));
  const int v = text.size() > 4 ? percent(text.substr(4)) : 0;
  if (h >= 100 && h <= 150) out.first = h;
  if (v >= 100 && v <= 150) out.second = v;
  return out;
}

VAB_REGISTER(print_screen_size) {
  rt::registerFunction("RMAXROW", [](rt::Args a) {
    return Value(a.count() >= 1 && a[1].isNumeric() ? RMAXROW(a[1].asNumber()) : RMAXROW());
  }, 0, 1);
  rt::registerFunction("RMAXCOL", [](rt::Args a) {
    return Value(a.count() >= 1 && a[1].isNumeric() ? RMAXCOL(a[1].asNumber()) : RMAXCOL());
  }, 0, 1);
  rt::registerFunction("RTORZFELD", [](rt::Args) {
    auto [h, v] = RTORZFELD();
    return Value::array({Value(h), Value(v)});
  }, 0, 0);
}

}  // namespace vab
