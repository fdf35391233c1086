#include "app/screen/winstack.h"

#include <QPointer>
#include <QWidget>
#include <cmath>
#include <map>
#include <mutex>

#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/types.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "print/screen_size.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

// The top window and window plan of a thread that keeps them here (the main thread, and
// function threads of another class than THREAD_R), by task id.
struct StackSlot {
  Value lastWin;
  Value spec;
};
std::mutex gMutex;
std::map<int, StackSlot> gSlots;
[[maybe_unused]] const int kSlotsDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gMutex);
  gSlots.erase(task);
});
// The control of a window that had the focus when a window opened over it and disabled its
// controls (disabling takes the focus away): closing the window above gives it back.
std::map<const gui::Window*, QPointer<QWidget>> gFocusBefore;
std::weak_ptr<gui::Window> gAppWindow;
std::weak_ptr<gui::Window> gMainTop;

std::shared_ptr<gui::FunctionThread> threadR() {
  if (gui::threadNumber() <= 1) return nullptr;
  auto t = gui::currentThread();
  return t && rt::upperName(t->className()) == "THREAD_R" ? t : nullptr;
}

std::shared_ptr<gui::Window> windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.asObject()) : nullptr;
}

Value obj(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

void setTop(const Value& win, const Value* spec) {
  if (auto t = threadR()) {
    t->setMember("oLastWin", win);
    if (spec) t->setMember("aAblak", *spec);
    return;
  }
  std::lock_guard lock(gMutex);
  StackSlot& s = gSlots[rt::currentTask().id()];
  s.lastWin = win;
  if (spec) s.spec = *spec;
  if (gui::threadNumber() <= 1) gMainTop = windowOf(win);
}

double num(const rt::Array& a, int i) {
  return i <= static_cast<int>(a.size()) && a.at(i).isNumeric() ? a.at(i).asNumber() : 0;
}

std::string programFont() {
  Value f;
  return rt::publics::tryGet("cZTFont", f) && f.isString() ? f.asString() : std::string();
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

// ---------------------------------------------------------------- XbpDialogR

XbpDialogR::XbpDialogR() : gui::Window(gui::ControlKind::Dialog, new QWidget(nullptr, Qt::Window)) {}

std::shared_ptr<XbpDialogR> XbpDialogR::create(const std::string& title, gui::Point pos, gui::Size size,
                                               const std::shared_ptr<gui::Window>& owner) {
  auto w = std::shared_ptr<XbpDialogR>(new XbpDialogR());
  setUpDialog(w, title, pos, size, owner);
  return w;
}

Value XbpDialogR::getMember(std::string_view name) {
  const std::string n = rt::upperName(name);
  if (n == "ASLE") return aSle;
  if (n == "ASTATIC") return aStatic;
  if (n == "AKODKIF") return aKodKif;
  if (n == "LSETPUSHB") return Value(lSetPushB);
  return gui::Window::getMember(name);
}

void XbpDialogR::setMember(std::string_view name, const Value& v) {
  const std::string n = rt::upperName(name);
  if (n == "ASLE") aSle = v;
  else if (n == "ASTATIC") aStatic = v;
  else if (n == "AKODKIF") aKodKif = v;
  else if (n == "LSETPUSHB") lSetPushB = v.logicalOr(false);
  else gui::Window::setMember(name, v);
}

void XbpDialogR::destroy() {
  aSle = aStatic = aKodKif = Value();
  cargo = Value();
  drawingArea().cargo = Value();
  keyboardBlock = Value();
  gui::Window::destroy();
}

// ---------------------------------------------------------------- the stack

void setApplicationWindow(const std::shared_ptr<gui::Window>& w) {
  std::lock_guard lock(gMutex);
  gAppWindow = w;
}

std::shared_ptr<gui::Window> GETWIN() {
  std::lock_guard lock(gMutex);
  auto w = gAppWindow.lock();
  return w && !w->destroyed() ? w : nullptr;
}

std::shared_ptr<gui::Window> GETLASTWIN1() {
  std::lock_guard lock(gMutex);
  return gMainTop.lock();
}

Value lastWindowOfThread() {
  if (auto t = threadR()) return t->getMember("oLastWin");
  std::lock_guard lock(gMutex);
  auto it = gSlots.find(rt::currentTask().id());
  return it == gSlots.end() ? Value() : it->second.lastWin;
}

void setLastWindowOfThread(const Value& win) { setTop(win, nullptr); }

Value lastSpecOfThread() {
  if (auto t = threadR()) return t->getMember("aAblak");
  std::lock_guard lock(gMutex);
  auto it = gSlots.find(rt::currentTask().id());
  return it == gSlots.end() ? Value() : it->second.spec;
}

std::shared_ptr<gui::Window> WINOWNERGET(bool& disabledOwner) {
  disabledOwner = false;
  if (gui::threadNumber() <= 1) {
    auto owner = ROOTWINDOW();
    rt::publics::set("lThreadStart", Value(false));
    if (auto top = windowOf(lastWindowOfThread()); top && !top->destroyed()) owner = top;
    return owner;
  }
  auto candidate = windowOf(lastWindowOfThread());
  if (!candidate || candidate->destroyed()) return ROOTWINDOW();
  if (candidate->isVisible()) {
    QWidget* frame = candidate->widget();
    QWidget* focus = frame ? frame->focusWidget() : nullptr;
    std::lock_guard lock(gMutex);
    if (focus && focus != frame && frame->isAncestorOf(focus)) gFocusBefore[candidate.get()] = focus;
    else gFocusBefore.erase(candidate.get());
  }
  disabledOwner = candidate->isVisible() && SETDISABLED(childListValue(*candidate));
  return candidate;
}

std::shared_ptr<gui::Window> ABLAKNYIT(const Value& spec, const Value& title, const Value& /*keyHelp*/,
                                       const Value& dialog, const Value& icon, const Value& maxButton,
                                       const Value& bitmap, const Value& onTop) {
  VAB_PROC("ABLAKNYIT");
  const std::string caller = rt::procName(1);
  const double ch = DEF_FONTHEIGHT(), cw = DEF_FONTWIDTH();
  Value t = title;
  if (t.isArray()) t = t.asArray()->size() >= 1 ? t.asArray()->at(1) : Value();
  std::string text = t.isString() ? trimmed(t.asString()) : std::string();
  if (!text.empty()) text = util::callIfExists("TO_852", {Value(text)}).stringOr(text);
  const bool isDialog = dialog.isLogical() ? dialog.asLogical() : true;
  if (!spec.isArray()) rt::throwError(rt::makeError(rt::EG_ARG, "ABLAKNYIT", "the window plan is not an array"));
  rt::Array& a = *spec.asArray();
  if (a.size() < 7) a.items.resize(7);
  a.at(3) = Value::number(num(a, 3) + 1);
  a.at(4) = Value::number(num(a, 4) + 1);
  const double rows = num(a, 3) - num(a, 1), cols = num(a, 4) - num(a, 2);
  bool disabledOwner = false;
  auto owner = WINOWNERGET(disabledOwner);
  std::shared_ptr<gui::Window> w;
  const std::string font = programFont();
  if (isDialog) {
    double height = rows * (ch + 2);
    const double pt = gui::fontPointSize(font);
    const bool generator = !caller.empty() && std::string("KODBROWGEN AVALASZT").find(rt::upperName(caller)) != std::string::npos;
    if (!generator && !font.empty() && pt > 10) height = std::round(height * (105 - pt / 1.5) / 100);
    auto d = XbpDialogR::create(text, {0, 0}, {(cols + 1) * cw, height}, owner);
    d->setMinButton(true);
    d->setMaxButton(!rt::isEmpty(maxButton));
    if (!rt::isEmpty(onTop)) d->setAlwaysOnTop(true);
    (void)icon;
    // Modal for the thread: a function window leaves the root window (another thread's) usable.
    if (owner && owner->ownerTask() == &rt::currentTask()) d->setModal(true);
    if (!font.empty()) {
      d->setFontCompoundName(font);
      d->drawingArea().setFontCompoundName(font);
    }
    if (bitmap.isNumeric())
      if (QImage img = gui::bitmapResource(static_cast<int>(bitmap.asInt())); !img.isNull())
        static_cast<gui::DrawingArea&>(d->drawingArea()).setBitmap(img);
    d->lSetPushB = disabledOwner;
    w = d;
    ABLAKIGAZIT(spec, w);
    // A pick list opened from a function's form comes up over that form, as a message box does,
    // not at the corner of the screen its window plan names.
    const bool picker = !caller.empty() && std::string(" KODBROWGEN AVALASZT BVALASZT ").find(" " + rt::upperName(caller) + " ") != std::string::npos;
    if (picker && owner && owner != ROOTWINDOW() && owner->isVisible() && owner->ownerTask() == &rt::currentTask())
      keepOverOwner(d);
    setApplicationWindow(w);
  } else {
    auto c = gui::CrtWindow::create(text, {0, 0}, static_cast<int>(rows), static_cast<int>(cols), owner);
    if (util::callIfExists("FILEPATH", {Value("CRTFONT.TXT")}).stringOr("").empty()) c->setFontName("Courier");
    w = c;
    ABLAKIGAZIT(spec, w);
    setApplicationWindow(w);
    Value colour = a.size() >= 5 ? a.at(5) : Value();
    if (rt::isEmpty(colour)) colour = rt::publics::get("ABLAKSZIN");
    if (colour.isString()) c->setColor(colour.asString());
    c->clear();
    c->setCursorPos(0, 0);
    if (rt::functionExists("TDMTQ")) rt::callFunction("TDMTQ");
    else gui::clearEvents();
    c->show();
  }
  setTop(obj(w), &spec);
  rt::publics::set("lThreadStart", Value(false));
  return w;
}

namespace {

// A browse gets the focus back on its grid when the grid had it before the window above opened
// (disabling the owner took it away), so its keys move the list again; any other owner takes the
// focus itself, and its own reader puts it where it belongs.
void focusBack(gui::Window& owner) {
  QWidget* frame = owner.widget();
  QPointer<QWidget> remembered;
  {
    std::lock_guard lock(gMutex);
    if (auto it = gFocusBefore.find(&owner); it != gFocusBefore.end()) {
      remembered = it->second;
      gFocusBefore.erase(it);
    }
  }
  QWidget* last = remembered ? remembered.data() : frame ? frame->focusWidget() : nullptr;
  gui::Control* control = last && last != frame && frame->isAncestorOf(last) ? gui::Control::fromWidget(last) : nullptr;
  if (control && !control->destroyed() && control->className().rfind("XbpBrowse", 0) == 0 && last->isVisible() &&
      last->isEnabled() && control->setFocus())
    return;
  owner.setFocus();
}

}  // namespace

void ABLAKZAR() {
  VAB_PROC("ABLAKZAR");
  const bool fn = gui::threadNumber() > 1;
  auto w = windowOf(lastWindowOfThread());
  if (!w) return;
  auto owner = w->owner();
  auto root = ROOTWINDOW();
  const bool ownerIsRoot = !owner || owner == root;
  if (!fn) setTop(ownerIsRoot ? Value() : obj(owner), nullptr);
  Value form = util::callIfExists("OGETDATA");
  if (form.isObject()) {
    Value ow = form.asObject()->getMember("oWin");
    if (ow.isObject() && ow.asObject() == w) {
      form.asObject()->callMethod("destroy", {});
      util::callIfExists("SETOGETDATA", {Value()});
    }
  }
  if (!ownerIsRoot) {
    auto* dr = dynamic_cast<XbpDialogR*>(w.get());
    if (!dr || dr->lSetPushB) SETENABLED(childListValue(*owner));
  }
  setApplicationWindow(owner);
  if (w->isVisible()) w->hide();
  if (fn) {
    if (w->cargo.isArray()) util::callIfExists("GETLISTCLEAR", {w->cargo});
    setTop(ownerIsRoot ? Value() : obj(owner), nullptr);
    if (owner && !owner->childList().empty()) {
      auto first = owner->childList()[0];
      if (LXBPIWINDOW(obj(first)) && first->cargo.isLogical()) gui::postEvent(owner, gui::ev::Quit);
    }
  }
  if (owner && owner->isVisible()) focusBack(*owner);
  if (w->className() == "XbpDialog") w->drawingArea().setEventBlock(gui::ev::Resize, Value());
  w->destroy();
}

Value GETABLAK() {
  Value spec = lastSpecOfThread();
  std::vector<Value> out(7);
  if (spec.isArray())
    for (int i = 1; i <= 7 && i <= static_cast<int>(spec.asArray()->size()); ++i) out[i - 1] = spec.asArray()->at(i);
  return Value::array(std::move(out));
}

Value WINDEF(int rows, int cols, const Value& x3, const Value& x4) {
  const int top = static_cast<int>(std::trunc((RMAXROW() - rows - 1) / 2.0));
  const int left = static_cast<int>(std::trunc((RMAXCOL() - cols - 1) / 2.0));
  std::vector<Value> v{Value(top), Value(left), Value(top + rows), Value(left + cols), Value(), Value(true),
                       Value(rt::isEmpty(x4) ? 3 : 9), Value(1)};
  if (!rt::isEmpty(x3)) v.push_back(Value(-1));
  return Value::array(std::move(v));
}

namespace winstack_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gSlots.clear();
  gFocusBefore.clear();
  gAppWindow.reset();
  gMainTop.reset();
}
}  // namespace winstack_detail

VAB_REGISTER(app_screen_winstack) {
  using rt::Args;
  rt::registerFunction("ABLAKNYIT", [](Args a) {
    return obj(ABLAKNYIT(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
  }, 1, 8);
  rt::registerFunction("ABLAKZAR", [](Args) {
    ABLAKZAR();
    return Value();
  }, 0, 0);
  rt::registerFunction("WINOWNERGET", [](Args a) {
    bool flag = false;
    auto w = WINOWNERGET(flag);
    if (a.count() >= 1) a.ref(1) = Value(flag);
    return obj(w);
  }, 0, 1);
  rt::registerFunction("GETABLAK", [](Args) { return GETABLAK(); }, 0, 0);
  rt::registerFunction("GETWIN", [](Args) { return obj(GETWIN()); }, 0, 0);
  rt::registerFunction("GETLASTWIN1", [](Args) { return obj(GETLASTWIN1()); }, 0, 0);
  rt::registerFunction("WINDEF", [](Args a) {
    return WINDEF(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)), a[3], a[4]);
  }, 2, 4);
}

}  // namespace vab
