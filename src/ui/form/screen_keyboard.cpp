#include "ui/form/screen_keyboard.h"

#include <cmath>
#include <memory>

#include "platform/gui/controls.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::form {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF2 = 65649;

const std::vector<std::string> kNumberRows = {"789", "456", "123", "0.-"};
const std::vector<std::string> kLetterRows = {"0123456789ÖÜÓ!<", "QWERTZUIOPŐÚ=#>", "ASDFGHJKLÉÁŰ/@%",
                                              "ÍYXCVBNM ,.-+*\""};
const std::string kAccentUpper = "ÁÉÍÓÖŐÚÜŰ";
const std::string kAccentLower = "áéíóöőúüű";

Value rowsValue(const std::vector<std::string>& rows) {
  std::vector<Value> items(rows.begin(), rows.end());
  return Value::array(std::move(items));
}

Value specialKeys() {
  return Value::array({Value::array({Value("NB"), Value(255)}), Value::array({Value("<-"), Value(8)}),
                       Value::array({Value("Esc"), Value(27)}), Value::array({Value("OK"), Value(13)})});
}

std::vector<std::string> chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = rt::utf8CharLen(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

char32_t codeOf(const std::string& ch) {
  size_t pos = 0;
  return ch.empty() ? 0 : rt::utf8Decode(ch, pos);
}

void postTo(const Value& get, int key) {
  if (auto c = controlOf(get)) gui::postKey(c, key);
}

void setKilep(bool v) {
  if (rt::varExists("lKilep")) rt::assignVar("lKilep", Value(v));
}

bool kilep() {
  Value v;
  return rt::findVar("lKilep", v) && v.logicalOr(false);
}

}  // namespace

void TGETFELLE(int key) {
  const Value get = entry::XGETACTIVE();
  if (!rt::isEmpty(get)) postTo(get, key);
}

void TGETVALT(const std::string& ch) { postTo(entry::XGETACTIVE(), static_cast<int>(codeOf(ch))); }

void TGETKERES() {
  const Value get = entry::XGETACTIVE();
  if (rt::isEmpty(get)) return;
  const Value v = entry::GETOBJCONV(get);
  if (v.isDate()) {
    postTo(get, kF2);
    return;
  }
  if (!rt::isEmpty(v)) {
    Value empty = callIfExists("EMPTYVALGEN", {v});
    if (empty.isNil()) empty = entry::URESGET(v);
    callObj(get, "SetData", {empty});
  }
  postTo(get, 13);
}

void GETPOST(const Value& key, const Value& get, const Value& rows, const Value& specials, bool& upper,
             const Value& capsButton) {
  if (key.isString() && rows.isArray()) {
    for (const Value& row : rows.asArray()->items) {
      if (!row.isString() || row.asString().find(key.asString()) == std::string::npos || key.asString().empty()) continue;
      std::string c = key.asString();
      if (!upper) {
        const auto ups = chars(kAccentUpper), lows = chars(kAccentLower);
        bool mapped = false;
        for (size_t i = 0; i < ups.size(); ++i)
          if (ups[i] == c) {
            c = lows[i];
            mapped = true;
            break;
          }
        if (!mapped) c = rt::lower(c);
      }
      const Value buffer = entry::GETBUFFER(get);
      const int64_t len = buffer.isString() ? static_cast<int64_t>(rt::utf8Length(buffer.asString())) : 0;
      if (static_cast<int64_t>(callObj(get, "GetEditPos").numberOr(0)) == len) setKilep(true);
      callObj(get, "keyboard", {Value(static_cast<int>(codeOf(c)))});
      return;
    }
    return;
  }
  if (!key.isNumeric() || !specials.isArray()) return;
  bool known = false;
  for (const Value& pair : specials.asArray()->items)
    if (pair.isArray() && pair.asArray()->size() >= 2 && pair.asArray()->at(2).isNumeric() &&
        pair.asArray()->at(2).asNumber() == key.asNumber())
      known = true;
  if (!known) return;
  switch (key.asInt()) {
    case 255:
      upper = !upper;
      if (auto b = controlOf(capsButton)) b->setCaption(upper ? "NB" : "kb");
      break;
    case 8: callObj(get, "keyboard", {Value(8)}); break;
    case 13:
      callObj(get, "keyboard", {Value(13)});
      setKilep(true);
      break;
    case 27:
      callObj(get, "Undo");
      setKilep(true);
      break;
    default: break;
  }
}

void TGETBILL() {
  rt::PrivateScope scope;
  scope.declare("lKilep", Value(false));
  const Value get = entry::XGETACTIVE();
  if (rt::isEmpty(get)) return;
  const Value value = entry::GETOBJCONV(get);
  if (value.isDate()) {
    postTo(get, kF2);
    return;
  }
  const Value winValue = callIfExists("ABLAKNYIT", {Value::array({Value(10), Value(2), Value(23), Value(40), Value(),
                                                                  Value(true), Value(5), Value(3)}),
                                                    Value("Billentyűzet"), Value(""), Value(), Value(4)});
  auto win = std::dynamic_pointer_cast<gui::Window>(controlOf(winValue));
  if (!win) return;

  const Value specials = specialKeys();
  const bool number = value.isNumeric();
  const std::vector<std::string>& rows = number ? kNumberRows : kLetterRows;
  const Value rowsV = rowsValue(rows);
  auto upper = std::make_shared<bool>(true);

  const double w = cellWidth(), h = cellHeight();
  std::string font;
  Value zt;
  if (rt::publics::tryGet("cZTFont", zt) && zt.isString()) {
    const double size = gui::fontPointSize(zt.asString()) * 1.5;
    font = std::to_string(static_cast<long>(std::llround(size)));
  }
  gui::Control& area = win->drawingArea();
  std::shared_ptr<gui::Control> caps;
  auto keyButton = [&](const std::string& caption, double x, double y, double width, Value key) {
    auto b = gui::makeControl<gui::PushButton>(area, gui::Point{x, y}, gui::Size{width, 1.5 * h});
    b->setCaption(caption);
    if (!font.empty()) b->setFontCompoundName(font);
    return std::make_pair(b, key);
  };
  std::vector<std::pair<std::shared_ptr<gui::PushButton>, Value>> buttons;
  double y = h / 2 + 4, widest = 0;
  for (size_t i = rows.size(); i-- > 0;) {
    double x = h / 2;
    for (const std::string& c : chars(rows[i])) {
      buttons.push_back(keyButton(c, x, y, 3 * w, Value(c)));
      x += 3 * w + h / 2;
    }
    x += 3 * w + w / 2;
    const rt::Array& special = *specials.asArray()->at(static_cast<int64_t>(i + 1)).asArray();
    auto sp = keyButton(special.at(1).asString(), x, y, 4.5 * w, special.at(2));
    if (i == 0) caps = sp.first;
    buttons.push_back(sp);
    widest = std::max(widest, x + 7 * w);
    y += 2 * h;
  }
  const Value capsV = caps ? Value(rt::ObjectPtr(caps)) : Value();
  for (auto& [button, key] : buttons) {
    const Value k = key;
    button->activateBlock = Value(rt::CodeBlock::fromFunction([k, get, rowsV, specials, upper, capsV](Args) {
      GETPOST(k, get, rowsV, specials, *upper, capsV);
      return Value();
    }));
  }
  const double frameW = win->size().width - area.size().width, frameH = win->size().height - area.size().height;
  win->setSize({widest + frameW, y + 3 * h + frameH});
  win->setPos({desktopWidth() - win->size().width, win->position().y});
  win->show();
  win->setFocus();

  for (;;) {
    if (kilep()) break;
    const gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Keyboard && gui::keyOf(e) == 27) break;
    gui::dispatchEvent(e);
    if (e.code == gui::ev::Close) break;
  }
  callIfExists("ABLAKZAR");
}

VAB_REGISTER(form_screen_keyboard) {
  using rt::registerFunction;
  registerFunction("TGETFELLE", [](Args a) { TGETFELLE(static_cast<int>(a[1].numberOr(0))); return Value(); }, 0, 1);
  registerFunction("TGETVALT", [](Args a) { TGETVALT(a[1].stringOr("")); return Value(); }, 0, 1);
  registerFunction("TGETKERES", [](Args) { TGETKERES(); return Value(); }, 0, 0);
  registerFunction("TGETBILL", [](Args) { TGETBILL(); return Value(); }, 0, 0);
  registerFunction("GETPOST", [](Args a) {
    bool upper = a[5].logicalOr(true);
    GETPOST(a[1], a[2], a[3], a[4], upper, a[6]);
    if (a.count() >= 5) a.ref(5) = Value(upper);
    return Value();
  }, 0, 6);
}

}  // namespace vab::form
