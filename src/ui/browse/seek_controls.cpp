#include "ui/browse/seek_controls.h"

#include "platform/gui/controls.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Value;
using util::callIfExists;

void makeSeekControls(gui::Control& area, BrowseData& d, const Value& state, bool tooltips) {
  const double W = area.size().width;
  const double cw = callIfExists("DEF_FONTWIDTH").numberOr(8), ch = callIfExists("DEF_FONTHEIGHT").numberOr(16);
  const bool newWin = callIfExists("LUJWINDOWS").logicalOr(false);
  const double w = static_cast<int>(10 * cw + 10);
  double x = static_cast<int>(W - w - 2 * cw - (newWin ? 6 : 0));
  const double y = static_cast<int>(ch / 4) + (newWin ? 1 : 0);
  const double h = static_cast<int>(ch);
  auto sle = gui::makeControl<gui::EntryField>(area, {x, y}, {w, h + 2});
  sle->setReadOnly(true);
  sle->disable();
  sle->cargo = Value::number(W - x);
  d[BrowseData::oRendKeres] = Value(rt::ObjectPtr(sle));
  x -= w + 5;
  auto caption = gui::makeControl<gui::Static>(area, {x, y}, {w, h + 2});
  caption->hide();
  if (tooltips) caption->setTooltipText(callIfExists("R_TOOL", {Value(20)}).stringOr(""));
  caption->cargo = Value::number(W - x);
  d[BrowseData::oRendSzov] = Value(rt::ObjectPtr(caption));
  // The button shares the caption's place, one pixel lower.
  auto button = gui::makeControl<gui::PushButton>(area, {x, y - 1}, {w, h + 4});
  button->hide();
  if (tooltips) button->setTooltipText(callIfExists("R_TOOL", {Value(21)}).stringOr(""));
  button->cargo = Value::number(W - x);
  d[BrowseData::oRendButton] = Value(rt::ObjectPtr(button));
  const Value s = callIfExists("RENDNEVSET", {state});
  d[BrowseData::cSearch] = s.isString() ? s : Value("");
}

}  // namespace vab::browse
