#include "ui/form/generators.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::form {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

// The remembered row and column, per thread: two windows laid out at once in two threads
// must not pick up each other's position.
struct Remembered {
  Value row, col;
};
std::mutex rememberedMutex;
std::map<int, Remembered>& rememberedByTask() {
  static std::map<int, Remembered> m;
  return m;
}
[[maybe_unused]] const int kRememberedDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(rememberedMutex);
  rememberedByTask().erase(task);
});
Remembered& remembered() { return rememberedByTask()[rt::currentTask().id()]; }

double numOr(const Value& v, double def) { return v.isNumeric() ? v.asNumber() : def; }

size_t textLen(const std::string& s) { return rt::utf8Length(s); }

Value objValue(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

std::shared_ptr<gui::Static> makeText(gui::Control& parent, gui::Point pos, gui::Size size, const std::string& text,
                                      bool visible = true) {
  auto s = gui::makeControl<gui::Static>(parent, pos, size);
  s->setCaption(text);
  if (!visible) s->hide();
  return s;
}

}  // namespace

double cellWidth() { return callIfExists("DEF_FONTWIDTH").numberOr(8); }
double cellHeight() { return callIfExists("DEF_FONTHEIGHT").numberOr(16); }
double rowSize() {
  if (rt::functionExists("DEF_ROWSIZE")) return rt::callFunction("DEF_ROWSIZE").numberOr(cellHeight() + 2);
  return cellHeight() + 2;
}
double desktopWidth() {
  const Value w = callIfExists("APPDESKTOPX");
  return w.isNumeric() ? w.asNumber() : gui::Window::desktopSize().width;
}

Value lastWindow() {
  if (gui::threadNumber() == 1) return callIfExists("GETLASTWIN1");
  auto th = gui::currentThread();
  return th ? th->getMember("oLastWin") : Value();
}

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}

std::shared_ptr<gui::Control> drawingAreaOf(const Value& window) {
  auto c = controlOf(window);
  if (auto w = std::dynamic_pointer_cast<gui::Window>(c)) return w->drawingAreaPtr();
  return c;
}

gui::Point AXBPPOS(gui::Control& parent, double row, double col) {
  const double rs = rowSize();
  const double below = parent.kind() == gui::ControlKind::TabPage ? 2 * rs : 13;
  return {col * cellWidth(), parent.size().height - row * rs - below};
}

Value SETGETROW(const Value& row) {
  std::lock_guard lock(rememberedMutex);
  Remembered& r = remembered();
  if (!rt::isEmpty(row)) r.row = row;
  return r.row;
}

Value SETGETCOL(const Value& col) {
  std::lock_guard lock(rememberedMutex);
  Remembered& r = remembered();
  if (!rt::isEmpty(col)) r.col = col;
  return r.col;
}

Value SPECBLOCK(const Value& varBlock, int len) {
  return Value(rt::CodeBlock::fromFunction([varBlock, len](Args a) -> Value {
    if (a.count() == 0 || a[1].isNil()) {
      Value v = rt::evalBlock(varBlock);
      if (!v.isString()) return v;
      return Value(rt::padr(v.asString(), static_cast<size_t>(std::max(len, 0))));
    }
    Value arg = a[1];
    return rt::evalBlock(varBlock, std::span<Value>(&arg, 1));
  }));
}

void HELPHOTKEY(const Value& get) {
  const Value block = callIfExists("SETKEY_R", {Value(-20)});
  if (!block.isBlock() || !get.isObject()) return;
  Value keys = objMember(get, "aHotKeys");
  if (!keys.isArray()) {
    keys = Value::array();
    get.asObject()->setMember("aHotKeys", keys);
  }
  keys.asArray()->items.push_back(Value::array({Value(589936), block}));
}

Value GETGEN(Args a) {
  Value parent = a[1], dlg = a[2], row = a[4], col = a[5];
  const Value& when = a[6];
  const Value& valid = a[7];
  Value data = a[8];
  Value picture = a[10];
  const Value& noEdit = a[12];
  const Value& visible = a[14];
  const Value& barcode = a[15];
  const Value& font = a[16];
  const Value& pos = a[17];

  const Value win = lastWindow();
  if (rt::isEmpty(parent)) parent = objValue(drawingAreaOf(win));
  if (rt::isEmpty(dlg)) dlg = win;
  if (row.isNil()) row = SETGETROW();
  if (col.isNil()) col = SETGETCOL();

  const Value current = rt::evalBlock(data);
  int len = 2;
  switch (current.type()) {
    case rt::Type::Character: {
      len = static_cast<int>(textLen(current.asString())) + 1;
      const double dw = desktopWidth(), cw = cellWidth();
      if (len * cw > 0.8 * dw && rt::isEmpty(picture) && cw > 0) {
        len = static_cast<int>(std::floor(0.8 * dw / cw));
        picture = Value("@S" + std::to_string(len));
      }
      break;
    }
    case rt::Type::Date: {
      Value four;
      const bool fourDigits = !rt::findVar("SMEvezred", four) || four.logicalOr(true);
      len = fourDigits ? 11 : 9;
      break;
    }
    case rt::Type::Numeric:
      len = picture.isString() && !rt::isEmpty(picture) ? static_cast<int>(textLen(picture.asString())) + 1 : 11;
      break;
    default:
      break;
  }
  if (barcode.isString() && current.isString() && textLen(barcode.asString()) > textLen(current.asString()))
    data = SPECBLOCK(data, static_cast<int>(textLen(barcode.asString())));

  Value displayWidth;
  if (picture.isString()) {
    const std::string& p = picture.asString();
    if (const size_t at = p.find("@S"); at != std::string::npos) {
      size_t i = at + 2;
      std::string digits;
      while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) digits += p[i++];
      // A width past any screen is read as none rather than overflowing.
      displayWidth = Value((digits.empty() || digits.size() > 4 ? 0 : std::stoi(digits)) + 1);
    }
  }
  const Value fontName = rt::isEmpty(font) ? callIfExists("ZTDEFAULTFONT") : font;
  // No automatic skip when a field is typed full: the clerk's Enter after a full date or code
  // would land in the next field (opening its picker, taking its first row), and the rest of a
  // long text would spill into the fields after it. A full field stops and says so.
  std::vector<Value> args = {row,        col,          data,        parent,       Value(len), dlg,
                             picture,    valid,        when,        Value("E"),   Value(),    Value(true),
                             Value(),    Value(true),  Value(rt::isEmpty(noEdit)), Value(4),   Value(true),
                             Value(false), fontName,   visible,     Value(true),  displayWidth,
                             Value(),    Value(),      Value(),     Value(),      Value(),    barcode,
                             pos};
  const Value get = callIfExists("TDXGET", std::move(args));
  if (!get.isObject()) return get;

  // Text fields take stored text snippets on F2 while the snippet table is declared.
  if (current.isString() && rt::varExists("SZMINTA")) {
    std::weak_ptr<rt::Object> weak = get.asObject();
    get.asObject()->setMember(
        "aHotKeys", Value::array({Value::array({Value(gui::key::F1 + 1), Value(rt::CodeBlock::fromFunction([weak](Args b) {
                                                  if (auto o = weak.lock()) {
                                                    std::vector<Value> argv{Value(rt::ObjectPtr(o)), b[2]};
                                                    rt::callFunction("SZM2", Args(std::span<Value>(argv)));
                                                    if (b.count() >= 2) b.ref(2) = argv[1];
                                                  }
                                                  return Value();
                                                }))})}));
  }
  HELPHOTKEY(get);
  if (auto c = controlOf(get)) {
    std::weak_ptr<gui::Control> weak = c;
    c->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([weak](Args) -> Value {
      if (auto f = weak.lock()) callObj(Value(rt::ObjectPtr(f)), "tdGetSet");
      return {};
    })));
    c->setEventBlock(gui::ev::KillFocus, Value(rt::CodeBlock::fromFunction([weak](Args) -> Value {
      auto f = weak.lock();
      if (!f) return {};
      const Value me{rt::ObjectPtr(f)};
      f->setMember("lEscList", Value(false));
      if (!objMember(me, "aHelpmsg").isNil()) callObj(me, "clrHelp");
      return {};
    })));
  }
  callObj(get, "setData");
  return get;
}

Value SAYGEN(Args a) {
  auto parent = controlOf(a[1]);
  if (!parent) parent = drawingAreaOf(lastWindow());
  if (!parent) return {};
  const double row = numOr(a[4], 0), col = numOr(a[5], 0);
  gui::Point p = AXBPPOS(*parent, row, col);
  auto box = controlOf(a[9]);
  if (box) {
    p.x -= box->position().x;
    p.y -= box->position().y;
    parent = box;
  }
  const Value& value = a[6];
  Value shown = value;
  if (!rt::isEmpty(a[7]) && a[7].isString()) shown = Value(rt::transform(value, a[7].asString()));
  std::string text;
  if (shown.isDate()) text = rt::dtoc(shown.asDate());
  else if (shown.isString()) text = shown.asString();
  else text = DATATOSTR(shown);
  const double len = static_cast<double>(textLen(text)) + 1;
  auto s = makeText(*parent, p, {std::max(len, 2.8) * cellWidth(), cellHeight()}, text, a[8].logicalOr(true));
  SETGETCOL(Value::number(col + len));
  SETGETROW(a[4]);
  return objValue(s);
}

Value WSTATGEN(double row, double col, const std::string& text) {
  auto area = drawingAreaOf(objMember(OGETDATA(), "oWin"));
  if (!area) return {};
  auto s = makeText(*area, AXBPPOS(*area, row, col), {textLen(text) * cellWidth(), cellHeight()}, text);
  return objValue(s);
}

Value STATGEN(Args a) {
  auto area = drawingAreaOf(a[1]);
  if (!area) return {};
  const double row = numOr(a[2], 0), col = numOr(a[3], 0);
  const std::string text = a[4].stringOr("");
  gui::Point p = AXBPPOS(*area, row, col);
  const double w = cellWidth();
  double wf = 1, hf = 1;
  if (const double size = gui::fontPointSize(a[5].stringOr("")); size > 0 && w > 0) wf = hf = size / w;
  double width = numOr(a[7], 0);
  if (rt::isEmpty(a[7])) width = static_cast<double>(textLen(text));
  else wf = 1;
  gui::Size sz{width * w * wf, cellHeight() * hf};
  int options = -1;
  if (col < 0) {
    sz.width = area->size().width - 20;
    p.x = 10;
    options = gui::align::Centre | gui::align::VCentre;
  }
  if (!rt::isEmpty(a[6])) options = static_cast<int>(a[6].asInt());
  auto s = makeText(*area, p, sz, text);
  if (a[5].isString() && !a[5].asString().empty()) s->setFontCompoundName(a[5].asString());
  if (options >= 0) s->setAlignment(options);
  return objValue(s);
}

Value CHECKBOXGEN(Args a) {
  auto area = drawingAreaOf(a[1]);
  if (!area) return {};
  const double row = numOr(a[2], 0), col = numOr(a[3], 0);
  const std::string text = a[4].stringOr("");
  makeText(*area, AXBPPOS(*area, row, col), {textLen(text) * cellWidth(), cellHeight()}, text);
  gui::Point p = AXBPPOS(*area, row, col + 20);
  p.x -= 8;
  p.y -= 4;
  auto box = gui::makeControl<gui::CheckBox>(*area, p, gui::Size{96, 24});
  box->setChecked(a[5].logicalOr(false));
  box->setTabStop(true);
  const Value msg = a[7];
  const Value msgText = a[8].isString() ? a[8] : Value("");
  box->cargo = Value::array({msg, msgText});
  const Value varBlock = a[6];
  std::weak_ptr<gui::CheckBox> weak = box;
  box->activateBlock = Value(rt::CodeBlock::fromFunction([weak, msg, msgText, varBlock](Args) -> Value {
    auto b = weak.lock();
    if (!b) return {};
    if (auto m = controlOf(msg)) m->setCaption(msgText.asString());
    Value state(b->checked());
    if (varBlock.isBlock()) rt::evalBlock(varBlock, std::span<Value>(&state, 1));
    return {};
  }));
  return objValue(box);
}

Value FIRSTGET(const Value& list, const Value& start) {
  if (!list.isArray()) return {};
  const auto& items = list.asArray()->items;
  const int64_t from = rt::isEmpty(start) ? 1 : start.asInt();
  for (int64_t i = std::max<int64_t>(from, 1); i <= static_cast<int64_t>(items.size()); ++i) {
    const Value& g = items[static_cast<size_t>(i - 1)];
    if (!TDGETOBJ(g) || !objMember(g, "editable").logicalOr(false)) continue;
    const Value when = objMember(g, "bWhen");
    if (when.isBlock() && !rt::evalBlock(when).logicalOr(false)) continue;
    return g;
  }
  return {};
}

Value GETTOOLTIP(const Value& help, const std::string& type, const Value& valid) {
  std::vector<Value> codes;
  if (valid.isBlock()) {
    const std::string src = rt::upper(valid.asBlock()->source());
    if (src.find("EDIT") != std::string::npos || src.find("VEVOELL") != std::string::npos) codes.emplace_back(10);
  }
  if (type == "C" && codes.empty()) codes.emplace_back(11);
  else if (type == "D") codes.emplace_back(12);
  else if (type == "N" && codes.empty()) codes.emplace_back(13);
  return callIfExists("R_TOOL", {Value::array(std::move(codes)), help});
}

Value GETPOSCALC(const Value& spec) {
  if (!spec.isArray() || spec.asArray()->size() == 0) return {};
  const Value& first = spec.asArray()->at(1);
  if (first.isNumeric()) return first;
  if (!first.isArray()) return {};
  const rt::Array& f = *first.asArray();
  if (f.size() >= 4) return f.at(4);
  return Value::number(numOr(f.size() >= 2 ? f.at(2) : Value(), 0) + numOr(f.size() >= 3 ? f.at(3) : Value(), 0));
}

namespace generators_detail {
void reset() {
  std::lock_guard lock(rememberedMutex);
  rememberedByTask().clear();
}
}  // namespace generators_detail

VAB_REGISTER(form_generators) {
  using rt::registerFunction;
  registerFunction("AXBPPOS", [](Args a) -> Value {
    // The window layer's older callers pass (row, column, parent); the form engine (parent, row, column).
    std::shared_ptr<gui::Control> parent;
    double row = 0, col = 0;
    if (a[1].isObject()) {
      parent = controlOf(a[1]);
      row = numOr(a[2], 0);
      col = numOr(a[3], 0);
    } else {
      parent = controlOf(a[3]);
      row = numOr(a[1], 0);
      col = numOr(a[2], 0);
    }
    if (!parent) return {};
    return gui::toValue(AXBPPOS(*parent, row, col));
  }, 0, 4);
  registerFunction("SETGETROW", [](Args a) { return SETGETROW(a[1]); }, 0, 1);
  registerFunction("SETGETCOL", [](Args a) { return SETGETCOL(a[1]); }, 0, 1);
  registerFunction("GETGEN", [](Args a) { return GETGEN(a); }, 0, 17);
  registerFunction("SAYGEN", [](Args a) { return SAYGEN(a); }, 0, 9);
  registerFunction("WSTATGEN", [](Args a) {
    return WSTATGEN(numOr(a[1], 0), numOr(a[2], 0), a[3].stringOr(""));
  }, 0, 3);
  registerFunction("STATGEN", [](Args a) { return STATGEN(a); }, 0, 7);
  registerFunction("CHECKBOXGEN", [](Args a) { return CHECKBOXGEN(a); }, 0, 8);
  registerFunction("FIRSTGET", [](Args a) { return FIRSTGET(a[1], a[2]); }, 0, 2);
  registerFunction("HELPHOTKEY", [](Args a) { HELPHOTKEY(a[1]); return Value(); }, 0, 1);
  registerFunction("SPECBLOCK", [](Args a) {
    return SPECBLOCK(a[1], static_cast<int>(rt::intArgOr(a, 2, 0, "SPECBLOCK")));
  }, 0, 2);
  registerFunction("GETTOOLTIP", [](Args a) { return GETTOOLTIP(a[1], a[2].stringOr(""), a[3]); }, 0, 3);
  registerFunction("GETPOSCALC", [](Args a) { return GETPOSCALC(a[1]); }, 0, 1, true);
}

}  // namespace vab::form
