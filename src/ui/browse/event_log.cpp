#include "ui/browse/event_log.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Value;

namespace {

// Both switches and the previous event are kept for the run (GUI thread only).
std::optional<bool> logSwitch;
std::optional<int> colSwitch;
int previousEvent = 0;

bool fileInTaskDir(const char* name) {
  std::error_code ec;
  return std::filesystem::exists(rt::resolveTaskPath(name), ec);
}

void appendLog(const std::string& line) {
  if (Value* text = rt::varRef("cEvent"); text && text->isString()) text->asStringMut() += line;
}

std::string secondsText() { return rt::strDefault(rt::Number{rt::clock::secondsSinceMidnight(), 2, 0}); }

std::string label(int code, bool dragging) {
  switch (code) {
    case gui::ev::Base + 7: return "LBDown ";
    case gui::ev::Base + 10: return "LBUp   ";
    case gui::ev::Base + 13: return "LBClick";
    case gui::ev::Base + 22: return dragging ? "GorgetM" : "Gorget ";
    default: return "       ";
  }
}

double cellHeight() { return util::callIfExists("DEF_FONTHEIGHT").numberOr(16); }

}  // namespace

bool EVENTLOG() {
  if (!logSwitch) logSwitch = rt::varExists("TScreen") && fileInTaskDir("EVENTLOG.TXT");
  return *logSwitch;
}

int BRCOLMOD() {
  if (!colSwitch) {
    Value v;
    const bool byVar = rt::findVar("BRCOLMOD", v) && !v.isArray() && !rt::isEmpty(v);
    colSwitch = byVar || fileInTaskDir("BRCOLMOD.TXT") ? 0 : 1;
  }
  return *colSwitch;
}

bool MPOSBROWSEBAN(const Value& control, const Value& posV) {
  auto c = control.isObject() ? std::dynamic_pointer_cast<gui::Control>(control.asObject()) : nullptr;
  if (!c || !posV.isArray()) return false;
  const gui::Point p = gui::pointFromValue(posV), at = c->position();
  const gui::Size s = c->size();
  return p.x > at.x && p.x < at.x + s.width && p.y > at.y && p.y < at.y + s.height;
}

int R_APPEVENT(const Value& grid, Value& mp1, Value& mp2, Value& target, Value& phase, Value& drag, int timeoutMs) {
  gui::Event e = gui::nextEvent(timeoutMs);
  mp1 = e.mp1;
  mp2 = e.mp2;
  target = e.target ? Value(rt::ObjectPtr(e.target)) : Value();
  int code = e.code;
  const bool hasDrag = drag.isArray() && drag.asArray()->size() >= 2;
  const int motion = gui::ev::Base + 22, down = gui::ev::Base + 7, up = gui::ev::Base + 10, click = gui::ev::Base + 13;
  if (EVENTLOG() && code != 0) {
    if (!(code == motion && previousEvent == motion)) {
      std::string line = std::to_string(code) + "\t" + label(code, hasDrag) + "\t";
      if (mp1.isArray() && mp1.asArray()->size() >= 2)
        line += rt::str(mp1.asArray()->at(1).numberOr(0), 4) + "\t" + rt::str(mp1.asArray()->at(2).numberOr(0), 4);
      line += "\t" + secondsText() + "\r\n";
      appendLog(line);
    }
    previousEvent = code;
  }
  auto finish = [&](double releaseY) {
    const auto& d = drag.asArray()->items;
    const double press = d[0].numberOr(0), pressY = d[1].numberOr(0);
    if (std::abs(pressY - releaseY) < cellHeight()) return click;
    phase = Value(2);
    drag = Value::array({Value::number(rt::clock::secondsSinceMidnight() - press), Value::number(pressY - releaseY)});
    return code;
  };
  const bool atPos = mp1.isArray() && mp1.asArray()->size() >= 2;
  const double y = atPos ? mp1.asArray()->at(2).numberOr(0) : 0;
  if (atPos && (MPOSBROWSEBAN(grid, mp1) || phase.numberOr(0) == 1)) {
    if (code == down) {
      drag = Value::array({Value::number(rt::clock::secondsSinceMidnight()), Value::number(y)});
    } else if (code == motion && hasDrag) {
      phase = Value(1);
    } else if (code == up && hasDrag) {
      const auto& d = drag.asArray()->items;
      if (std::abs(d[1].numberOr(0) - y) < cellHeight()) code = click;
      else if (phase.numberOr(0) == 1) code = finish(y);
      else code = click;
    }
  } else if (code == down) {
    drag = Value();
  } else if (code == up && hasDrag) {
    code = finish(y);
  }
  return code;
}

void GORGET(const Value& drag, const Value& grid) {
  auto control = grid.isObject() ? std::dynamic_pointer_cast<gui::BrowseControl>(grid.asObject()) : nullptr;
  if (!control || !drag.isArray() || drag.asArray()->size() < 2) return;
  gui::Browse& b = control->browse();
  double h = b.cellRect(1, 1).height();
  if (h <= 0) h = b.rowHeight();
  if (h <= 0) h = cellHeight();
  const double elapsed = drag.asArray()->at(1).numberOr(0), distance = drag.asArray()->at(2).numberOr(0);
  long n = std::lround(distance / h);
  if (n == 0) n = distance > 0 ? 1 : distance < 0 ? -1 : 0;
  if (elapsed < 0.8) n *= elapsed >= 0.4 ? 2 : 3;
  if (EVENTLOG() && n != 0) appendLog("Gorget" + rt::str(double(n), 10) + "\r\n");
  for (long i = 0; i < std::labs(n); ++i) n > 0 ? b.down() : b.up();
  b.refreshAll();
}

void writeEventLog(const Value& text) {
  if (!text.isString() || text.asString().empty()) return;
  rt::writeFileAtomic(rt::resolveTaskPath("Event.txt"), text.asString());
}

namespace event_log_detail {
void reset() {
  logSwitch.reset();
  colSwitch.reset();
  previousEvent = 0;
}
}  // namespace event_log_detail

VAB_REGISTER(ui_browse_event_log) {
  using rt::Args;
  rt::registerFunction("EVENTLOG", [](Args) { return Value(EVENTLOG()); }, 0, 0);
  rt::registerFunction("BRCOLMOD", [](Args) { return Value(BRCOLMOD()); }, 0, 0);
  rt::registerFunction("MPOSBROWSEBAN", [](Args a) { return Value(MPOSBROWSEBAN(a[1], a[2])); }, 2, 2);
  rt::registerFunction(
      "GORGET",
      [](Args a) {
        GORGET(a[1], a[2]);
        return Value();
      },
      2, 2);
  rt::registerFunction(
      "R_APPEVENT",
      [](Args a) {
        Value none[5];
        auto slot = [&](size_t i) -> Value& { return a.count() >= i ? a.ref(i) : none[i - 2]; };
        return Value(R_APPEVENT(a[1], slot(2), slot(3), slot(4), slot(5), slot(6)));
      },
      1, 6);
}

void runKeyBlock(Value& keyBlock) {
  if (keyBlock.isBlock()) {
    const Value b = keyBlock;
    keyBlock = Value();
    rt::evalBlock(b);
  } else if (keyBlock.isArray()) {
    auto& items = keyBlock.asArray()->items;
    if (items.empty()) {
      keyBlock = Value();
      return;
    }
    const Value first = items.front();
    items.erase(items.begin());
    if (first.isBlock()) rt::evalBlock(first);
  }
}

}  // namespace vab::browse
