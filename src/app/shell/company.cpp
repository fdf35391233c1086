#include "app/shell/company.h"

#include <cmath>
#include <cstdlib>

#include "app/screen/metrics.h"
#include "app/screen/winstack.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

#ifndef VAB_VERSION
#define VAB_VERSION "0"
#endif

// The texts by the names the program reads them under, their station settings and defaults: the
// maker is this program, the card names it and its version; its contact, a web address and the
// partner firms are the installation's to set.
struct MakerSetting {
  const char* name;
  const char* setting;
  const char* dflt;
};
constexpr MakerSetting kMakerSettings[] = {
    {"cGyartoNev", "VAB_MAKER_NAME", "vab"},
    {"cGyartoNevRegi", "VAB_MAKER_NAME", "vab"},
    {"cGyartoForma", "VAB_MAKER_FORM", "Kereskedelmi rendszer"},
    {"cGyartoCim", "VAB_MAKER_ADDRESS", "Változat: " VAB_VERSION},
    {"cGyartoVaros", "VAB_MAKER_TOWN", "Kereskedelmi rendszer"},
    {"cGyartoUtca", "VAB_MAKER_STREET", "Változat: " VAB_VERSION},
    {"cGyartoTel", "VAB_MAKER_PHONES", ""},
    {"cGyartoWebMail", "VAB_MAKER_WEB_MAIL", ""},
    {"cGyartoWeb", "VAB_MAKER_WEB", ""},
    {"cGyartoWebRegi", "VAB_MAKER_WEB", ""},
    {"cGyartoSkype", "VAB_MAKER_SKYPE", ""},
    {"cPartner1Nev", "VAB_PARTNER1_NAME", ""},
    {"cPartner1Cim", "VAB_PARTNER1_ADDRESS", ""},
    {"cPartner2Nev", "VAB_PARTNER2_NAME", ""},
    {"cPartner2Cim", "VAB_PARTNER2_ADDRESS", ""},
};

std::string setting(const char* name) { return makerText(name); }

// A static text at a text row and column of the window (a negative column centres it).
void text(gui::Window& w, double row, double col, const std::string& caption, const std::string& font) {
  if (rt::functionExists("STATGEN")) {
    rt::callFunction("STATGEN", {Value(rt::ObjectPtr(w.drawingAreaPtr())), Value::number(row), Value::number(col),
                                 Value(caption), Value(font)});
    return;
  }
  gui::Control& area = w.drawingArea();
  const double cw = DEF_FONTWIDTH(), rowH = DEF_FONTHEIGHT() + 2;
  const double width = col < 0 ? area.size().width : static_cast<double>(rt::utf8Length(caption)) * cw * 1.6;
  const double x = col < 0 ? 0 : col * cw;
  const double y = area.size().height - row * rowH - 13;
  auto s = gui::makeControl<gui::Static>(area, {x, y}, {width, rowH * 1.4});
  if (col < 0) s->setAlignment(gui::align::Centre | gui::align::VCentre);
  s->setFontCompoundName(font);
  s->setCaption(caption);
}

}  // namespace

std::string makerText(std::string_view name) {
  for (const MakerSetting& m : kMakerSettings) {
    if (name != m.name) continue;
    const char* v = std::getenv(m.setting);
    const std::string set = v ? std::string(rt::alltrim(v)) : std::string();
    return set.empty() ? std::string(m.dflt) : set;
  }
  return {};
}

void BELEPO1() {
  VAB_PROC("BELEPO1");
  const bool topra = util::markerFileFound("TOPRA.TXT");
  const bool borlan = util::markerFileFound("BORLAN.TXT");
  Value spec = Value::array({Value(5), Value(20), Value(15 + 4 * (topra + borlan)), Value(59), Value(), Value(true), Value(3), Value(1)});
  const double top = spec.asArray()->at(1).asNumber(), bottom = spec.asArray()->at(3).asNumber();
  auto w = ABLAKNYIT(spec, Value("Céginfo"), Value(), Value(), Value(24));
  const double base = bottom - top - 4;
  Value f;
  const double size = rt::findVar("cZTFont", f) && f.isString() ? gui::fontPointSize(f.asString()) : 8;
  const char* const sets[3][4] = {
      {"20.Times New Roman CE Bold Italic", "12.Times New Roman CE Bold", "12.Times New Roman CE", "10.Times New Roman CE BOLD"},
      {"24.Times New Roman CE Bold Italic", "15.Times New Roman CE Bold", "15.Times New Roman CE", "12.Times New Roman CE BOLD"},
      {"30.Times New Roman CE Bold Italic", "18.Times New Roman CE Bold", "18.Times New Roman CE", "15.Times New Roman CE BOLD"}};
  const auto& fonts = sets[size <= 8 ? 0 : size <= 10 ? 1 : 2];
  if (rt::functionExists("SavLina")) {
    text(*w, base - 4, 9, setting("cGyartoNev"), "15.Times New Roman CE Bold Italic");
    text(*w, base - 3, 11, setting("cGyartoVaros"), "12.Times New Roman CE Bold");
    text(*w, base - 2, 11, setting("cGyartoUtca"), "12.Times New Roman CE");
    text(*w, base - 1, 9, setting("cGyartoTel"), "10.Times New Roman CE Bold");
    text(*w, base, 6, setting("cGyartoWebMail"), "10.Times New Roman CE Bold");
  } else {
    // With both partners the second block goes below the first, where the window has grown.
    if (topra) {
      text(*w, base - 8, 7, setting("cPartner1Nev"), "15.Times New Roman CE Bold Italic");
      text(*w, base - 6.5, 11, setting("cPartner1Cim"), "12.Times New Roman CE Bold Italic");
    }
    if (borlan) {
      const double row = topra ? base - 8 - 4 : base - 8;
      text(*w, row, 9, setting("cPartner2Nev"), "15.Times New Roman CE Bold Italic");
      text(*w, row + 1.5, 10, setting("cPartner2Cim"), "12.Times New Roman CE Bold Italic");
    }
    text(*w, base - 4, -1, setting("cGyartoNev"), fonts[0]);
    text(*w, base - 3, -1, setting("cGyartoForma"), fonts[1]);
    text(*w, base - 2, -1, setting("cGyartoCim"), fonts[2]);
    text(*w, base - 1, -1, setting("cGyartoTel"), fonts[3]);
    text(*w, base, -1, setting("cGyartoWebMail"), fonts[3]);
  }
  const double cw = DEF_FONTWIDTH(), ch = DEF_FONTHEIGHT();
  gui::Control& area = w->drawingArea();
  auto ok = gui::makeControl<gui::PushButton>(area, {(area.size().width - 14 * cw) / 2, 6}, {14 * cw, ch * 1.5});
  ok->setCaption("~OK");
  std::weak_ptr<gui::Window> ww = w;
  ok->activateBlock = Value(rt::CodeBlock::fromFunction([ww](rt::Args) {
    if (auto win = ww.lock()) gui::postEvent(win, gui::ev::Close);
    return Value();
  }));
  w->show();
  w->setFocus();
  for (;;) {
    gui::Event e = gui::nextEvent();
    if (w->destroyed()) break;
    if (e.code == gui::ev::Close) break;
    int key = 0;
    if (e.code == gui::ev::Keyboard && e.mp1.isNumeric()) key = static_cast<int>(e.mp1.asInt());
    else if (e.code > 0 && e.code < gui::ev::Base) key = e.code;
    if (key != 0) {
      if (key == 16) util::callIfExists("PRINTSCREEN", {Value(rt::ObjectPtr(w)), Value(true)});
      else if (key == gui::key::Esc || key == gui::key::PgDn) break;
      continue;
    }
    gui::dispatchEvent(e);
  }
  ABLAKZAR();
}

VAB_REGISTER(app_shell_company) {
  rt::registerFunction("BELEPO1", [](rt::Args) {
    BELEPO1();
    return Value();
  }, 0, 0);
}

}  // namespace vab
