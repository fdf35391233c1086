#include "app/screen/rootwin.h"

#include <mutex>

#include "app/screen/metrics.h"
#include "app/screen/winstack.h"
#include "app/start/end_of_run.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/gui/fiber.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab {
namespace {

using rt::Value;

std::mutex gMutex;
std::shared_ptr<gui::Window> gRoot;
// The menu bar lives as long as the root window (the GUI layer keeps bars only weakly).
std::shared_ptr<gui::MenuBar> gRootBar;
Value gTitleBarY;
std::optional<gui::Size> gDesktop;

gui::Size desktop() {
  {
    std::lock_guard lock(gMutex);
    if (gDesktop) return *gDesktop;
  }
  return gui::Window::desktopSize();
}

bool fileHere(const char* name) {
  std::string path = rt::resolveTaskPath(name);
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  return rt::findInDir(dir.empty() ? "." : dir, name).has_value();
}

std::shared_ptr<gui::Window> windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.asObject()) : nullptr;
}

void destroySplash() {
  Value splash = util::callIfExists("SPLASHWINDOW");
  if (auto w = windowOf(splash)) w->destroy();
  util::callIfExists("SPLASHWINDOW", {Value(false)});
}

}  // namespace

void ROOTDIALOGGEN(const Value& bitmap, const Value& title, const Value& fullWidth, const Value& frameState,
                   const Value& icon) {
  VAB_PROC("ROOTDIALOGGEN");
  (void)icon;  // the icon resources are the desktop's business here
  const gui::Size desk = desktop();
  const std::string os = osDescription();
  const bool check = os.find("95") == std::string::npos &&
                     (os.find("98") != std::string::npos ? !fileHere("DUPLNELL.TXT") : true);
  const std::string titleText = title.stringOr("");
  if (check && rt::functionExists("PROGNEV") && rt::functionExists("ISAPPRUNNING")) {
    Value running = rt::callFunction("ISAPPRUNNING", {Value(titleText), rt::callFunction("PROGNEV"), Value(true)});
    if (running.logicalOr(false)) {
      destroySplash();
      throw ProgramEnd{0};
    }
  }
  double width = desk.width * 0.97, height = desk.height * 0.9;
  gui::Point pos{(desk.width - width) / 2, desk.height * (1 - 0.9) * 0.75};
  if (!rt::isEmpty(fullWidth)) {
    width = desk.width;
    height = desk.height - 28;
    pos = {0, 28};
  }
  util::callIfExists("ZTBETULOAD");
  auto w = gui::Window::createDialog(titleText, pos, {width, height});
  w->cargo = Value(titleText);
  w->setMaxButton(true);
  w->setMinButton(true);
  Value font = rt::publics::get("cZTFont");
  if (font.isString() && !font.asString().empty()) {
    w->setFontCompoundName(font.asString());
    w->drawingArea().setFontCompoundName(font.asString());
  }
  if (bitmap.isNumeric())
    if (QImage img = gui::bitmapResource(static_cast<int>(bitmap.asInt())); !img.isNull())
      static_cast<gui::DrawingArea&>(w->drawingArea()).setBitmap(img);
  setupCellGrid(width, height);
  w->drawingArea().setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](rt::Args a) {
    std::shared_ptr<gui::Control> area;
    if (a[3].isObject()) area = std::dynamic_pointer_cast<gui::Control>(a[3].asObject());
    SIZE(a[1], a[2], area);
    return Value();
  }, "{|aRSize,aUjSize,obj|Size(aRSize,aUjSize,obj)}")));
  ROOTWINDOW(w);
  {
    auto bar = gui::MenuBar::create(*w);
    std::lock_guard lock(gMutex);
    gRootBar = bar;
  }
  if (rt::isEmpty(fullWidth)) util::callIfExists("ALAPMENU", {Value(rt::ObjectPtr(gui::MenuBar::of(*w)))});
  // Qt fonts carry every code page, so the font needs no re-creation for code page 238.
  if (!rt::isEmpty(frameState) && frameState.isNumeric()) w->setFrameState(static_cast<int>(frameState.asInt()));
  if (rt::functionExists("MSTATUSBAR")) rt::publics::set("oMainStatus", rt::callFunction("MSTATUSBAR", {Value(rt::ObjectPtr(w))}));
  SETCURS(w, 3);
  while (gui::pendingEvents() > 0) gui::dispatchEvent(gui::nextEvent(0));
  w->show();
  setApplicationWindow(w);
  w->setFocus();
  if (check) util::callIfExists("BRINGFORWARD", {Value("LOAD")});
}

std::shared_ptr<gui::Window> ROOTWINDOW() {
  std::lock_guard lock(gMutex);
  if (gRoot && gRoot->destroyed()) return nullptr;
  return gRoot;
}

std::shared_ptr<gui::Window> ROOTWINDOW(std::shared_ptr<gui::Window> w) {
  std::lock_guard lock(gMutex);
  gRoot = std::move(w);
  if (!gRoot) gRootBar.reset();
  return gRoot;
}

gui::Point ROOTPOS() {
  auto r = ROOTWINDOW();
  return r ? r->position() : gui::Point{};
}

gui::Size ROOTSIZE() {
  auto r = ROOTWINDOW();
  return r ? r->size() : gui::Size{};
}

Value TITLEBARY() {
  std::lock_guard lock(gMutex);
  return gTitleBarY;
}

Value TITLEBARY(const Value& height) {
  std::lock_guard lock(gMutex);
  gTitleBarY = height;
  return gTitleBarY;
}

double APPDESKTOPX() { return desktop().width; }
double APPDESKTOPY() { return desktop().height; }

std::shared_ptr<gui::Window> AKTWINDOW() {
  if (gui::threadNumber() > 1)
    if (auto last = windowOf(lastWindowOfThread())) return last;
  return ROOTWINDOW();
}

void SETCURS(const std::shared_ptr<gui::Window>& w, int pointer) {
  if (!w || w->destroyed()) return;
  if (w->className().rfind("XbpCrt", 0) == 0)
    w->setPointer(pointer);
  else
    w->drawingArea().setPointer(pointer);
}

std::shared_ptr<gui::Window> WAITICON() {
  auto w = AKTWINDOW();
  SETCURS(w, 3);
  return w;
}

void NORMALICON(const std::shared_ptr<gui::Window>& w) { SETCURS(w ? w : AKTWINDOW(), 1); }

namespace root_detail {
void setDesktopSize(std::optional<gui::Size> size) {
  std::lock_guard lock(gMutex);
  gDesktop = size;
}
}  // namespace root_detail

VAB_REGISTER(app_screen_root) {
  using rt::Args;
  auto obj = [](const std::shared_ptr<gui::Window>& w) { return w ? Value(rt::ObjectPtr(w)) : Value(); };
  rt::registerFunction("ROOTDIALOGGEN", [](Args a) {
    ROOTDIALOGGEN(a[1], a[2], a[3], a[4], a[5]);
    return Value();
  }, 0, 5);
  rt::registerFunction("ROOTWINDOW", [obj](Args a) {
    if (a.count() >= 1) return obj(ROOTWINDOW(windowOf(a[1])));
    return obj(ROOTWINDOW());
  }, 0, 1);
  rt::registerFunction("ROOTPOS", [](Args) { return gui::toValue(ROOTPOS()); }, 0, 0);
  rt::registerFunction("ROOTSIZE", [](Args) { return gui::toValue(ROOTSIZE()); }, 0, 0);
  rt::registerFunction("TITLEBARY", [](Args a) { return a.count() >= 1 ? TITLEBARY(a[1]) : TITLEBARY(); }, 0, 1);
  rt::registerFunction("APPDESKTOPX", [](Args) { return Value::number(APPDESKTOPX()); }, 0, 0);
  rt::registerFunction("APPDESKTOPY", [](Args) { return Value::number(APPDESKTOPY()); }, 0, 0);
  rt::registerFunction("AKTWINDOW", [obj](Args) { return obj(AKTWINDOW()); }, 0, 0);
  rt::registerFunction("WAITICON", [obj](Args) { return obj(WAITICON()); }, 0, 0);
  rt::registerFunction("NORMALICON", [](Args a) {
    NORMALICON(windowOf(a[1]));
    return Value();
  }, 0, 1);
  rt::registerFunction("SETCURS", [](Args a) {
    SETCURS(windowOf(a[1]), static_cast<int>(a[2].numberOr(1)));
    return Value();
  }, 0, 2);
}

}  // namespace vab
