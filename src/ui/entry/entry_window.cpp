#include "ui/entry/entry_window.h"

#include <QApplication>

#include <QAbstractScrollArea>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/gui/events.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::entry {

using rt::Value;

namespace {

// Module state, one copy for the program.
struct ModuleState {
  std::mutex mu;
  std::string baseFont = "10.Courier";
  Value parent;
  std::string programSep, localeSep;
  std::string localeOverride;
  int newFace = -1;  // -1 unset, 0 no, 1 yes
};
ModuleState& state() {
  static ModuleState s;
  return s;
}

std::string platformSeparator() {
  auto& s = state();
  if (!s.localeOverride.empty()) return s.localeOverride;
  return QLocale().decimalPoint().toStdString();
}

long highlightColour() { return static_cast<long>(util::callIfExists("AKTINDEXCOLOR").numberOr(0)); }

bool listShown(const Value& field) {
  if (!field.isObject()) return false;
  return field.asObject()->getMember("lListVisible").logicalOr(false);
}

bool offerFocus(const Value& field, int key) {
  if (!field.isObject()) return false;
  Value arg(key);
  return field.asObject()->callMethod("receiveFocus", rt::Args(std::span<Value>(&arg, 1))).logicalOr(false);
}

}  // namespace

Value GETAGETLIST() { return form::AGETLIST(); }

void DEMOXKEYS(int key, const Value& field, const Value& window) {
  const Value list = GETAGETLIST();
  const auto* items = list.isArray() ? &list.asArray()->items : nullptr;
  int n = 0;
  if (items && !items->empty() && field.isObject()) {
    for (size_t i = 0; i < items->size(); ++i)
      if ((*items)[i].isObject() && (*items)[i].asObject() == field.asObject()) {
        n = static_cast<int>(i) + 1;
        break;
      }
    if (n > 0)
      if (auto c = form::controlOf(field); c && c->colorBG() == highlightColour()) c->setColorBG(0);
  }
  if (key == 27) {
    if (items && std::any_of(items->begin(), items->end(), listShown)) return;
    if (auto w = form::controlOf(window)) w->destroy();
    return;
  }
  if (n == 0) return;
  const int count = static_cast<int>(items->size());
  int step = 0;
  if (key == 13 || key == 65576 || key == 9) step = 1;
  else if (key == 65574 || key == 131081) step = -1;
  if (step == 0) return;
  // Each field is offered the focus at most once, the starting field last.
  int i = n;
  for (int tries = 0; tries < count; ++tries) {
    i = (i - 1 + step + count) % count + 1;
    if (offerFocus((*items)[i - 1], key)) return;
  }
}

std::shared_ptr<gui::Control> focusControl() {
  if (QWidget* w = QApplication::focusWidget())
    if (gui::Control* c = gui::Control::fromWidget(w)) return c->self();
  return nullptr;
}

void TDMTQ() {
  // Bounded: a timer that keeps firing must not hold the thread here.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  Value mp1, mp2, target;
  while (gui::appEvent(mp1, mp2, target, 1) != gui::ev::None && std::chrono::steady_clock::now() < until) {
  }
}

std::string SPECPICCONV(const rt::Get& get, std::string_view picture) {
  std::string buf = get.buffer();
  if (get.type() != 'N' || picture.empty() || picture.find('-') == std::string_view::npos) return buf;
  const Value v = get.varGet();
  if (!v.isNumeric() || v.asNumber() != 0) return buf;
  const size_t len = buf.size();  // numeric buffers are ASCII
  size_t from = 0;
  while (true) {
    const size_t p = buf.find('-', from);
    if (p == std::string::npos) break;
    if (p >= picture.size() || picture[p] != '-') buf[p] = ' ';
    if (p + 1 < len - 1) from = p + 1;
    else break;
  }
  return buf;
}

std::string TDDECSEP(const Value& mode) {
  auto& s = state();
  std::lock_guard lk(s.mu);
  const std::string m = mode.isString() ? mode.asString() : std::string();
  if (rt::alltrim(m).empty()) {
    if (s.programSep.empty()) s.programSep = platformSeparator();
    return s.programSep;
  }
  if (std::string_view("OS os").find(m) != std::string_view::npos) {
    if (s.localeSep.empty()) s.localeSep = platformSeparator();
    return s.localeSep;
  }
  std::string prev = s.programSep;
  s.programSep = m;
  return prev;
}

std::shared_ptr<gui::PushButton> TDPSHBTN(double row, double col, double widthCols, const Value& parent,
                                          const Value& caption, const Value& activate, const Value& group,
                                          const Value& tabStop, const Value& font, const Value& visible,
                                          const Value& preselect, const Value& heightPx) {
  auto p = form::controlOf(parent.isNil() ? TDSETPARENT() : parent);
  if (!p) return nullptr;
  (void)group;  // the grouping of buttons is the GUI layer's own
  const double d = heightPx.isNumeric() ? heightPx.asNumber() - DEF_ROWSIZE() : 0;
  const double x = (col - 1) * form::cellWidth();
  const double y = p->size().height - row * DEF_ROWSIZE() - d;
  const double w = widthCols * form::cellWidth();
  const double h = heightPx.isNumeric() ? heightPx.asNumber() : DEF_ROWSIZE();
  auto b = gui::makeControl<gui::PushButton>(*p, gui::Point{x, y}, gui::Size{w, h});
  b->setFontCompoundName(font.isString() ? font.asString() : "8.MS Sans Serif");
  b->setCaptionValue(caption.isNil() ? Value(" ") : caption);
  b->activateBlock = activate;
  std::weak_ptr<gui::PushButton> weak = b;
  b->keyboardBlock = Value(rt::CodeBlock::fromFunction([weak](rt::Args a) {
    auto self = weak.lock();
    if (self && a[1].numberOr(0) == 13 && self->activateBlock.isBlock()) {
      std::vector<Value> args{Value(), Value(), Value(rt::ObjectPtr(self))};
      rt::evalBlock(self->activateBlock, args);
    }
    return Value();
  }));
  b->setDefault(preselect.logicalOr(false));
  b->setTabStop(tabStop.logicalOr(true));
  if (!visible.logicalOr(true)) b->hide();
  return b;
}

int listMarkMode(const Value& mode) {
  const std::string m = rt::upper(mode.stringOr("S"));
  return m.rfind('M', 0) == 0 ? 2 : m.rfind('E', 0) == 0 ? 3 : 1;
}

std::shared_ptr<gui::ListBox> TDLISTBOX(double row, double col, const Value& items, const Value& markMode,
                                        const Value& parent, const Value& heightRows, const Value& widthCols,
                                        const Value& vScroll, const Value& hScroll, const Value& tabStop,
                                        const Value& font, const Value& visible, const Value& adjustHeight) {
  (void)adjustHeight;  // the list box keeps whole rows by itself
  auto p = form::controlOf(parent.isNil() ? TDSETPARENT() : parent);
  if (!p) return nullptr;
  std::vector<std::string> texts;
  if (items.isArray())
    for (const Value& v : items.asArray()->items) texts.push_back(v.stringOr(""));
  size_t longest = 0;
  for (const auto& t : texts) longest = std::max(longest, rt::utf8Length(t));
  const double h = heightRows.isNumeric() ? heightRows.asNumber() : 0.75 * static_cast<double>(texts.size());
  const double w = widthCols.isNumeric() ? widthCols.asNumber() : 0.83 * static_cast<double>(longest) + 2.5;
  const CellRect r = CALCSTAT(row, col, h, w, p->size().height);
  auto lb = gui::makeControl<gui::ListBox>(*p, gui::Point{r.x, r.y}, gui::Size{r.w, r.h});
  lb->setFontCompoundName(font.isString() ? font.asString() : TDSETFONT());
  lb->setMultiSelect(listMarkMode(markMode) != 1);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(lb->widget())) {
    area->setVerticalScrollBarPolicy(vScroll.logicalOr(true) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(hScroll.logicalOr(false) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
  lb->setTabStop(tabStop.logicalOr(true));
  if (!visible.logicalOr(true)) lb->hide();
  for (const auto& t : texts) lb->addItem(t);
  return lb;
}

std::string TDSETFONT(const Value& font) {
  const Value now = ZTDEFAULTFONT();
  auto& s = state();
  std::string current;
  {
    std::lock_guard lk(s.mu);
    current = now.isString() ? now.asString() : s.baseFont;
    if (font.isString() && !rt::alltrim(font.asString()).empty()) s.baseFont = font.asString();
  }
  return current;
}

Value TDSETPARENT(const Value& window) {
  auto& s = state();
  std::lock_guard lk(s.mu);
  Value prev = s.parent;
  if (!rt::isEmpty(window)) s.parent = window;
  return prev;
}

CellRect CALCSTAT(double row, double col, double heightRows, double widthCols, double parentH,
                  std::string_view kind) {
  CellRect r;
  r.x = (col - 1) * form::cellWidth();
  r.y = parentH - (row + heightRows - 1) * DEF_ROWSIZE();
  r.w = widthCols * form::cellWidth();
  r.h = heightRows * DEF_ROWSIZE();
  if (rt::upper(kind) == "GBOX") r.h += 5;
  return r;
}

double TDCALCWD(double length) {
  if (length == 1) return 1.5;
  if (length == 2) return 2.5;
  if (length == 3) return 3 * 1.1;
  return length;
}

double DEF_ROWSIZE() { return form::cellHeight() + 2; }

Value ZTDEFAULTFONT() {
  auto& s = state();
  std::string base;
  bool newFace = false;
  {
    std::lock_guard lk(s.mu);
    if (s.newFace < 0) {
      if (!rt::publics::exists("SMGETFONT")) rt::publics::create("SMGETFONT", Value("10.Courier"));
      s.newFace = rt::publics::get("SMGETFONT").stringOr("").find("New") != std::string::npos ? 1 : 0;
    }
    base = s.baseFont;
    newFace = s.newFace == 1;
  }
  Value ztv;
  rt::findVar("cZTFont", ztv);
  const std::string zt = ztv.stringOr("");
  if (zt.rfind('8', 0) == 0) return Value(base);
  if (newFace) {
    const double lead = std::atof(zt.c_str());
    const int size = lead == 12 ? 15 : static_cast<int>(std::floor(lead * 1.35));
    std::string sz = std::to_string(size);
    if (sz.size() < 2) sz = " " + sz;
    return Value(sz + base.substr(std::min<size_t>(2, base.size())) + " New");
  }
  static const std::pair<const char*, const char*> table[] = {
      {"10", "14"}, {"11", "14"}, {"12", "15"}, {"14", "18"}, {"16", "20"},
      {"18", "24"}, {"20", "28"}, {"22", "28"}, {"24", "34"}};
  for (const auto& [from, to] : table)
    if (zt.rfind(from, 0) == 0) {
      std::string out = base;
      if (const size_t p = out.find("10"); p != std::string::npos) out.replace(p, 2, to);
      return Value(out);
    }
  return {};
}

void GACTIVATETAB(const Value& show, const Value& hide) {
  if (auto h = std::dynamic_pointer_cast<gui::TabPage>(form::controlOf(hide))) h->minimize();
  if (auto s = std::dynamic_pointer_cast<gui::TabPage>(form::controlOf(show))) s->maximize();
}

namespace entry_window_detail {
void reset() {
  auto& s = state();
  std::lock_guard lk(s.mu);
  s.baseFont = "10.Courier";
  s.parent = Value();
  s.programSep.clear();
  s.localeSep.clear();
  s.localeOverride.clear();
  s.newFace = -1;
}
void setLocaleSeparator(const std::string& sep) {
  auto& s = state();
  std::lock_guard lk(s.mu);
  s.localeOverride = sep;
}
}  // namespace entry_window_detail

void registerEntryWindowFunctions() {
  rt::registerFunction("DEMOXKEYS", [](rt::Args a) {
    DEMOXKEYS(static_cast<int>(a[1].numberOr(0)), a[2], a[3]);
    return Value();
  });
  rt::registerFunction("GETAGETLIST", [](rt::Args) { return GETAGETLIST(); });
  rt::registerFunction("TDMTQ", [](rt::Args) {
    TDMTQ();
    return Value();
  }, 0, 0);
  rt::registerFunction("TDDECSEP", [](rt::Args a) { return Value(TDDECSEP(a[1])); });
  rt::registerFunction("TDSETFONT", [](rt::Args a) { return Value(TDSETFONT(a[1])); });
  rt::registerFunction("TDSETPARENT", [](rt::Args a) { return TDSETPARENT(a[1]); });
  rt::registerFunction("TDCALCWD", [](rt::Args a) { return Value::number(TDCALCWD(a[1].numberOr(0))); });
  rt::registerFunction("DEF_ROWSIZE", [](rt::Args) { return Value::number(DEF_ROWSIZE()); });
  rt::registerFunction("ZTDEFAULTFONT", [](rt::Args) { return ZTDEFAULTFONT(); });
  rt::registerFunction("GACTIVATETAB", [](rt::Args a) {
    GACTIVATETAB(a[1], a[2]);
    return Value();
  });
  rt::registerFunction("WHENERROR", [](rt::Args) -> Value { rt::breakSequence(); });
  rt::registerFunction("TDPSHBTN", [](rt::Args a) {
    auto b = TDPSHBTN(a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(1), a[4], a[5], a[6], a[7], a[8], a[9],
                      a[10], a[11], a[12]);
    return b ? Value(rt::ObjectPtr(b)) : Value();
  });
  rt::registerFunction("TDLISTBOX", [](rt::Args a) {
    auto l = TDLISTBOX(a[1].numberOr(0), a[2].numberOr(0), a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                       a[12], a[13]);
    return l ? Value(rt::ObjectPtr(l)) : Value();
  });
}

VAB_REGISTER(entry_window) { registerEntryWindowFunctions(); }

}  // namespace vab::entry
