// The navigation window of the small-screen touch mode: an Esc button and the buttons that move
// through the list; they post their keys to the browse below, which moves while the pad stays
// open, until Esc or the close box ends the pad's own loop.
#include "ui/browse/navpad.h"

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/pbgen.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

Value BRNAVIGAL(const Value& browseData) {
  VAB_PROC("BRNAVIGAL");
  const Value spec = Value::array({Value(18), Value(1), Value(21), Value(80), Value(), Value(true), Value(4), Value(1)});
  const Value window = util::callIfExists("ABLAKNYIT", {spec, Value("Léptetés"), Value(), Value(), Value(), Value(true)});
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(window));
  if (!win) return Value();

  Value oneRow, barWidth;
  PbGenCall bar;
  bar.window = window;
  bar.keyList = "Esc";
  bar.browseData = browseData;
  bar.footing = Value(false);
  bar.oneRow = &oneRow;
  bar.search = Value(false);
  bar.width = &barWidth;
  const Value buttons = PBGEN(bar);

  // The pad takes the bar's width and keeps its centre.
  gui::Size size = win->size();
  gui::Point pos = win->position();
  const double d = (barWidth.numberOr(0) + 10) - size.width;
  size.width += d;
  pos.x -= d / 2;
  if (!oneRow.logicalOr(true)) size.height += PBSORNOVELY();
  win->setSize(size);
  win->setPos(pos);
  win->show();
  for (const auto& b : controlsOf(buttons)) b->show();
  win->setFocus();

  int code = 0;
  do {
    Value mp1, mp2, target;
    code = gui::appEvent(mp1, mp2, target, 0);
    if (code == gui::ev::Keyboard && mp1.numberOr(0) == gui::key::Esc) code = gui::ev::Close;
    if (auto to = controlOf(target)) to->handleEvent(code, mp1, mp2);
    else gui::dispatchEvent({code, mp1, mp2, nullptr});
  } while (code != gui::ev::Close);

  util::callIfExists("ABLAKZAR");
  return Value();
}

VAB_REGISTER(ui_browse_navpad) {
  rt::registerFunction("BRNAVIGAL", [](Args a) { return BRNAVIGAL(a[1]); }, 1, 1);
}

}  // namespace vab::browse
