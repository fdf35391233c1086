#include "print/preview/printing_window.h"

#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab {

using rt::Value;

namespace {

double cell(const char* fn, double def) {
  Value v = util::callIfExists(fn);
  return v.isNumeric() && v.asNumber() > 0 ? v.asNumber() : def;
}

// The stop buttons carry this cargo, so the spooling finds its own.
constexpr const char* kStopCargo = "PRINTSTOP";

}  // namespace

Value PRNTJELZ(const Value& graphicArg, const Value& sending, const Value& line2) {
  std::string main = txt("Nyomtatás folyik ...", "Drucken ...", "Printing ...");
  const Value spec = Value::array({Value(10), Value(19), Value(15), Value(58), Value(), Value(true), Value(3), Value(1)});
  const bool graphic = graphicArg.logicalOr(false);
  const Value icon = graphic && rt::isEmpty(sending) ? Value(23) : Value();
  const Value win = util::callIfExists("ABLAKNYIT", {spec, Value(), Value(), Value(true), icon});
  if (!graphic) {
    const std::string second = line2.isString() && !line2.asString().empty()
                                   ? line2.asString()
                                   : txt("Kis türelmet...", "Bitte warten ...", "Please wait ...");
    util::callIfExists("ABLAKCENTER", {Value(1), Value(main)});
    util::callIfExists("ABLAKCENTER", {Value(2), Value(second)});
  }
  auto window = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  if (graphic && window) {
    const double c = cell("DEF_FONTWIDTH", 8), h = cell("DEF_FONTHEIGHT", 16);
    if (rt::isEmpty(sending) && R_NYELVM() == 1) {
      const size_t at = main.find(" f");
      if (at != std::string::npos) main.replace(at, 2, " előkészítése f");
    }
    gui::Control& area = window->drawingArea();
    auto text = gui::makeControl<gui::Static>(area, {10 * c, 2.5 * h}, {22.5 * c, h + 2});
    text->setCaption(main);
    auto counter = gui::makeControl<gui::Static>(area, {19 * c, h + 4}, {7.5 * c, h + 2});
    counter->setCaption(pageCaption(1));
    counter->show();
    rt::assignVar("oLapTxt", Value(rt::ObjectPtr(counter)));
    if (!rt::isEmpty(sending)) {
      // Sending can be stopped between pages.
      auto stop = gui::makeControl<gui::PushButton>(area, {29 * c, 4}, {9 * c, h + 6});
      stop->setCaption(txt("~Megszakít", "~Abbrechen", "~Stop"));
      stop->cargo = Value(kStopCargo);
      stop->show();
    }
  }
  if (window) window->setFocus();
  return win;
}

std::shared_ptr<gui::PushButton> printingStopButton(const Value& win) {
  auto window = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  if (!window || window->destroyed()) return nullptr;
  for (const auto& c : window->drawingArea().childList()) {
    auto b = std::dynamic_pointer_cast<gui::PushButton>(c);
    if (b && b->cargo.isString() && b->cargo.asString() == kStopCargo) return b;
  }
  return nullptr;
}

VAB_REGISTER(print_printing_window) {
  rt::registerFunction("PRNTJELZ", [](rt::Args a) { return PRNTJELZ(a[1], a[2], a[3]); }, 0, 3);
}

}  // namespace vab
