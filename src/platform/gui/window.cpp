#include "platform/gui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/gui/fiber.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/memvar.h"

namespace vab::gui {

namespace {
bool gReplaying = false;
const char* const kControlProp = "vabControl";

rt::Value posValue(const QPoint& p, int height) {
  return rt::Value::array({rt::Value(p.x()), rt::Value(height - p.y())});
}
}  // namespace

const char* kindClassName(ControlKind k) {
  switch (k) {
    case ControlKind::Dialog: return "XbpDialog";
    case ControlKind::Crt: return "XbpCrt";
    case ControlKind::DrawingArea: return "XbpIWindow";
    case ControlKind::Static: return "XbpStatic";
    case ControlKind::PushButton: return "XbpPushButton";
    case ControlKind::EntryField: return "XbpSLE";
    case ControlKind::Mle: return "XbpMLE";
    case ControlKind::ListBox: return "XbpListBox";
    case ControlKind::ComboBox: return "XbpCombobox";
    case ControlKind::SpinButton: return "XbpSpinbutton";
    case ControlKind::CheckBox: return "XbpCheckbox";
    case ControlKind::RadioButton: return "XbpRadiobutton";
    case ControlKind::TabPage: return "XbpTabPage";
    case ControlKind::StatusBar: return "XbpStatusBar";
    case ControlKind::Custom: return "XbpWindow";
  }
  return "XbpWindow";
}

// Turns the input of the widgets into events of the owner task's queue.
class ControlFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    Control* c = Control::fromWidget(w);
    if (!c || c->destroyed()) return false;
    switch (e->type()) {
      case QEvent::ShortcutOverride: {
        // Keys go to the queue, not to Qt's shortcuts.
        auto* k = static_cast<QKeyEvent*>(e);
        if (!gReplaying && codeOf(k) != 0) {
          e->accept();
          return true;
        }
        return false;
      }
      case QEvent::KeyPress: {
        if (gReplaying) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        int code = codeOf(k);
        noteModifiers(k->modifiers());
        if (code == 0) return false;
        c->post(ev::Keyboard, code);
        return true;
      }
      case QEvent::KeyRelease:
        return !gReplaying && codeOf(static_cast<QKeyEvent*>(e)) != 0;
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        noteModifiers(m->modifiers());
        if (int code = mouseCode(m->button(), ev::LbDown)) c->post(code, posValue(m->position().toPoint(), w->height()));
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint p = m->position().toPoint();
        if (int code = mouseCode(m->button(), ev::LbUp)) {
          c->post(code, posValue(p, w->height()));
          if (w->rect().contains(p)) c->post(code + 3, posValue(p, w->height()));
        }
        return false;
      }
      case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (int code = mouseCode(m->button(), ev::LbDblClick))
          c->post(code, posValue(m->position().toPoint(), w->height()));
        return false;
      }
      case QEvent::ToolTip:
        // Tooltips are shown by the system's own watcher (from the same text), not by Qt.
        return true;
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Qt hands a motion that a child ignores on to the parents: only the control under the
        // pointer counts.
        const QPoint p = m->position().toPoint();
        if (QWidget* under = w->childAt(p); under && Control::fromWidget(under) != c) return false;
        recordMotion(*c, posValue(p, w->height()));
        return false;
      }
      case QEvent::FocusIn:
        if (w == c->widget() || w == c->widget()->focusProxy()) c->post(ev::SetFocus);
        return false;
      case QEvent::FocusOut:
        if (w == c->widget() || w == c->widget()->focusProxy()) c->post(ev::KillFocus);
        return false;
      case QEvent::Wheel: {
        auto* wh = static_cast<QWheelEvent*>(e);
        noteModifiers(wh->modifiers());
        c->post(ev::Wheel, posValue(wh->position().toPoint(), w->height()),
                rt::Value::array({rt::Value(0), rt::Value(wh->angleDelta().y())}));
        return false;
      }
      case QEvent::Resize:
        if (w == c->clientWidget()) c->layoutChildren();
        return false;
      default:
        return false;
    }
  }

  static void noteModifiers(Qt::KeyboardModifiers m) {
    setKeyState({bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier)});
  }

  // Left, middle and right buttons follow each other in the codes.
  static int mouseCode(Qt::MouseButton b, int leftCode) {
    switch (b) {
      case Qt::LeftButton: return leftCode;
      case Qt::MiddleButton: return leftCode + 1;
      case Qt::RightButton: return leftCode + 2;
      default: return 0;
    }
  }

  static int codeOf(QKeyEvent* k) {
    QString t = k->text();
    char32_t ch = t.isEmpty() ? 0 : t.toUcs4().value(0);
    return keyCodeFromQt(k->key(), int(k->modifiers()), ch);
  }

  static ControlFilter* instance() {
    static ControlFilter* f = new ControlFilter;
    return f;
  }
};

// Window-level events: the close box, showing and hiding (modal owners), resizing.
class WindowFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(obj);
    auto* win = w ? dynamic_cast<Window*>(Control::fromWidget(w)) : nullptr;
    if (!win || win->widget() != w || win->destroyed()) return false;
    switch (e->type()) {
      case QEvent::Close:
        e->ignore();
        if (win->closeBox_) win->post(ev::Close);
        return true;
      case QEvent::Show:
        win->ownerDisabledChanged(true);
        return false;
      case QEvent::Hide:
        win->ownerDisabledChanged(false);
        return false;
      case QEvent::Resize: {
        auto* r = static_cast<QResizeEvent*>(e);
        if (r->oldSize().isValid() && r->oldSize() != r->size()) {
          win->size_ = {double(r->size().width()), double(r->size().height())};
          win->post(ev::Resize, toValue(Size{double(r->oldSize().width()), double(r->oldSize().height())}),
                    toValue(win->size_));
        }
        if (win->clientWidget() == w) win->layoutChildren();
        return false;
      }
      default:
        return false;
    }
  }
  static WindowFilter* instance() {
    static WindowFilter* f = new WindowFilter;
    return f;
  }
};

// ---------------------------------------------------------------- Control

Control::Control(ControlKind kind, QWidget* widget) : kind_(kind), widget_(widget) {
  task_ = guiState(rt::currentTask()).link;
  widget->setProperty(kControlProp, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
  widget->installEventFilter(ControlFilter::instance());
  // Motion without a button pressed is reported too (the tooltip watcher reads it).
  widget->setMouseTracking(true);
}

Control::~Control() {
  if (widget_) {
    widget_->setProperty(kControlProp, QVariant());
    delete widget_.data();
  }
}

std::string Control::className() const { return kindClassName(kind_); }

Control* Control::fromWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProp);
    if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
    if (w->isWindow()) break;
  }
  return nullptr;
}

Window* Control::window() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<Window*>(c);
}

rt::Task* Control::ownerTask() const { return task_ ? task_->task : nullptr; }

void Control::watchWidget(QWidget* w) {
  w->installEventFilter(ControlFilter::instance());
}

void Control::attach(Control* parent, Point pos, Size size, bool visible) {
  Control* host = parent;
  if (auto* win = dynamic_cast<Window*>(parent); win && win->area_) host = win->area_.get();
  parent_ = host;
  if (host) {
    widget_->setParent(host->clientWidget());
    host->children_.push_back(shared_from_this());
    if (!host->fontName_.empty() && fontName_.empty()) widget_->setFont(host->widget_->font());
  }
  pos_ = pos;
  size_ = size;
  applyGeometry();
  if (visible) widget_->show();
}

void Control::applyGeometry() {
  if (!widget_) return;
  if (!parent_) {
    QRect r = toQtRect(pos_, size_, static_cast<int>(Window::desktopSize().height));
    widget_->setGeometry(r);
  } else {
    QWidget* pw = parent_->clientWidget();
    widget_->setGeometry(toQtRect(pos_, size_, pw ? pw->height() : 0));
  }
  // Hidden widgets get their resize events late; lay the children out now.
  layoutChildren();
}

void Control::layoutChildren() {
  auto kids = children_;  // a child may be replaced while it lays out
  for (auto& c : kids)
    if (c && !c->destroyed()) c->onParentResized();
}

void Control::setPos(Point p) {
  pos_ = p;
  applyGeometry();
}
void Control::setSize(Size s) {
  size_ = s;
  applyGeometry();
}
void Control::setPosAndSize(Point p, Size s) {
  pos_ = p;
  size_ = s;
  applyGeometry();
}

Size Control::clientSize() const {
  QWidget* w = clientWidget();
  return w ? Size{double(w->width()), double(w->height())} : Size{};
}

bool Control::isVisible() const { return widget_ && !gone_ && widget_->isVisible(); }
void Control::show() {
  if (widget_ && !gone_) widget_->show();
}
void Control::hide() {
  if (widget_ && !gone_) widget_->hide();
}
bool Control::isEnabled() const { return widget_ && !gone_ && !widget_->testAttribute(Qt::WA_ForceDisabled); }
bool Control::acceptsInput() const { return widget_ && !gone_ && widget_->isEnabled(); }
void Control::enable() {
  if (widget_ && !gone_) widget_->setEnabled(true);
}
void Control::disable() {
  if (widget_ && !gone_) widget_->setEnabled(false);
}
bool Control::setFocus() {
  if (!widget_ || gone_) return false;
  QWidget* w = widget_->focusProxy() ? widget_->focusProxy() : widget_.data();
  if (QWidget* top = w->window()) top->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  return true;
}
bool Control::hasFocus() const {
  if (!widget_ || gone_) return false;
  QWidget* f = QApplication::focusWidget();
  if (!f) f = widget_->window()->focusWidget();
  return f && (f == widget_ || widget_->isAncestorOf(f));
}
void Control::setTabStop(bool on) {
  if (!widget_ || gone_) return;
  Qt::FocusPolicy p = widget_->focusPolicy();
  if (on) widget_->setFocusPolicy(Qt::FocusPolicy(p | Qt::TabFocus));
  else widget_->setFocusPolicy(Qt::FocusPolicy(p & ~Qt::TabFocus));
}

bool Control::tabStop() const { return widget_ && (widget_->focusPolicy() & Qt::TabFocus); }

void Control::toFront() {
  if (!widget_ || gone_) return;
  widget_->raise();
  if (widget_->isWindow()) widget_->activateWindow();
}

void Control::setCaption(const std::string& text) { caption_ = text; }

void Control::setFontCompoundName(const std::string& name) {
  fontName_ = name;
  if (widget_) widget_->setFont(makeFont(name));
}

void Control::setColorFG(long n) {
  if (!widget_) return;
  QPalette p = widget_->palette();
  QColor c = n == colour::Default ? QApplication::palette().color(QPalette::WindowText) : colorFromNumber(n);
  if (!c.isValid()) return;
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  p.setColor(QPalette::ButtonText, c);
  widget_->setPalette(p);
}

void Control::setColorBG(long n) {
  bg_ = n;
  if (!widget_) return;
  QPalette p = widget_->palette();
  bool transparent = n == colour::Transparent;
  bool reset = n == colour::Default || transparent;
  QColor c = reset ? QApplication::palette().color(QPalette::Window) : colorFromNumber(n);
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::Base, c);
  p.setColor(QPalette::Button, c);
  widget_->setAutoFillBackground(!reset);
  widget_->setPalette(p);
}

void Control::setTooltipText(const std::string& text) {
  if (widget_) widget_->setToolTip(QString::fromStdString(text));
}
std::string Control::tooltipText() const { return widget_ ? widget_->toolTip().toStdString() : std::string(); }

void Control::setPointer(int systemPointer) {
  pointer_ = systemPointer;
  if (!widget_) return;
  static const Qt::CursorShape shapes[] = {
      Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::IBeamCursor,    Qt::WaitCursor,
      Qt::CrossCursor,     Qt::UpArrowCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
      Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::ForbiddenCursor, Qt::PointingHandCursor,
  };
  int n = systemPointer >= 0 && systemPointer < 12 ? systemPointer : 1;
  widget_->setCursor(shapes[n]);
}

bool Control::getData() {
  if (!dataLink.isBlock()) return false;
  setValue(evalOwned(dataLink, {}));
  return true;
}

bool Control::setData() {
  if (!dataLink.isBlock()) return false;
  evalOwned(dataLink, {value()});
  return true;
}

void Control::setEventBlock(int code, rt::Value block) {
  for (auto& [c, b] : eventBlocks_)
    if (c == code) {
      b = std::move(block);
      return;
    }
  eventBlocks_.emplace_back(code, std::move(block));
}

rt::Value Control::eventBlock(int code) const {
  for (const auto& [c, b] : eventBlocks_)
    if (c == code) return b;
  return {};
}

rt::Value Control::evalOwned(const rt::Value& block, std::vector<rt::Value> args) {
  if (!block.isBlock()) return {};
  rt::Task* t = ownerTask();
  if (!t) t = &rt::currentTask();
  rt::TaskScope scope(*t);
  return rt::evalBlock(block, args);
}

bool Control::handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) {
  if (destroyed()) return false;
  if (code > 0 && code < ev::Base) return keyboard(code);
  if (code == ev::Keyboard) {
    // A key handed on by an entry field carries the field as second value: the window's key
    // handler needs it to know where the focus moves from.
    if (!mp2.isNil() && keyboardBlock.isBlock() && mp1.isNumeric()) {
      evalOwned(keyboardBlock, {mp1, mp2, rt::Value(rt::ObjectPtr(self()))});
      return true;
    }
    return mp1.isNumeric() && keyboard(static_cast<int>(mp1.asInt()));
  }
  if (code == ev::Activate) {
    if (!activateBlock.isBlock()) return false;
    evalOwned(activateBlock, {mp1, mp2, rt::Value(rt::ObjectPtr(self()))});
    return true;
  }
  rt::Value b = eventBlock(code);
  if (b.isBlock()) {
    evalOwned(b, {mp1, mp2, rt::Value(rt::ObjectPtr(self()))});
    return true;
  }
  return false;
}

void Control::post(int code, rt::Value mp1, rt::Value mp2) {
  postEvent(self(), code, std::move(mp1), std::move(mp2));
}

bool Control::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  return replayKey(keyCode);
}

bool Control::replayKey(int keyCode, QWidget* to) {
  if (!widget_ || gone_) return false;
  QtKey k = qtKeyFromCode(keyCode);
  if (!k.key) return false;
  if (!to) {
    QWidget* f = widget_->window()->focusWidget();
    to = (f && (f == widget_ || widget_->isAncestorOf(f))) ? f : widget_.data();
    if (to == widget_ && widget_->focusProxy()) to = widget_->focusProxy();
  }
  QString text = k.text ? QString::fromUcs4(&k.text, 1) : QString();
  QKeyEvent press(QEvent::KeyPress, k.key, Qt::KeyboardModifiers(k.modifiers), text);
  QKeyEvent release(QEvent::KeyRelease, k.key, Qt::KeyboardModifiers(k.modifiers), text);
  bool prev = gReplaying;
  gReplaying = true;
  QPointer<QWidget> guard(to);
  QCoreApplication::sendEvent(to, &press);
  if (guard) QCoreApplication::sendEvent(to, &release);
  gReplaying = prev;
  return press.isAccepted();
}

void Control::destroy() {
  if (gone_) return;
  gone_ = true;
  // Children take themselves out of the list as they go: walk a copy.
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids)
    if (c) c->destroy();
  if (widget_) {
    widget_->setProperty(kControlProp, QVariant());
    widget_->hide();
    delete widget_.data();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    // Keep ourselves alive until the end of this call.
    std::shared_ptr<Control> keep;
    for (auto it = sib.begin(); it != sib.end(); ++it)
      if (it->get() == this) {
        keep = *it;
        sib.erase(it);
        break;
      }
    parent_ = nullptr;
  }
}

rt::Value Control::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "CARGO") return cargo;
  if (n == "CAPTION") return caption();
  if (n == "DATALINK") return dataLink;
  if (n == "ACTIVATE") return activateBlock;
  if (n == "KEYBOARD") return keyboardBlock;
  if (n == "TOOLTIPTEXT") return tooltipText();
  return rt::Object::getMember(name);
}

void Control::setMember(std::string_view name, const rt::Value& v) {
  std::string n = rt::upperName(name);
  if (n == "CARGO") cargo = v;
  else if (n == "DATALINK") dataLink = v;
  else if (n == "ACTIVATE") activateBlock = v;
  else if (n == "KEYBOARD") keyboardBlock = v;
  else if (n == "CAPTION") setCaption(v.stringOr(""));
  else if (n == "TOOLTIPTEXT") setTooltipText(v.stringOr(""));
  else rt::Object::setMember(name, v);
}

rt::Value Control::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  auto selfV = [&] { return rt::Value(rt::ObjectPtr(self())); };
  if (n == "CLASSNAME") return className();
  if (n == "SHOW") { show(); return true; }
  if (n == "HIDE") { hide(); return true; }
  if (n == "ENABLE") { enable(); return true; }
  if (n == "DISABLE") { disable(); return true; }
  if (n == "ISVISIBLE") return isVisible();
  if (n == "ISENABLED") return isEnabled();
  if (n == "SETFOCUS") return setFocus();
  if (n == "TOFRONT") { toFront(); return true; }
  if (n == "DESTROY") { destroy(); return {}; }
  if (n == "SETCAPTION") { setCaption(args[1].stringOr("")); return true; }
  if (n == "GETDATA") { getData(); return value(); }
  if (n == "SETDATA") {
    if (args.count() >= 1 && !args[1].isNil()) setValue(args[1]);
    setData();
    return value();
  }
  if (n == "EDITBUFFER") return value();
  if (n == "CURRENTPOS") return toValue(position());
  if (n == "CURRENTSIZE") return toValue(size());
  if (n == "SETPOS") { setPos(pointFromValue(args[1])); return true; }
  if (n == "SETSIZE") { setSize(sizeFromValue(args[1])); return true; }
  if (n == "SETPOSANDSIZE") { setPosAndSize(pointFromValue(args[1]), sizeFromValue(args[2])); return true; }
  if (n == "SETFONTCOMPOUNDNAME") {
    std::string prev = fontName_;
    setFontCompoundName(args[1].stringOr(""));
    return prev;
  }
  if (n == "SETPOINTER") { setPointer(static_cast<int>(args[2].numberOr(args[1].numberOr(1)))); return true; }
  if (n == "SETCOLORFG") { setColorFG(args[1].isNumeric() ? static_cast<long>(args[1].asInt()) : colour::Default); return true; }
  if (n == "SETCOLORBG") { setColorBG(args[1].isNumeric() ? static_cast<long>(args[1].asInt()) : colour::Default); return true; }
  if (n == "HANDLEEVENT") {
    return handleEvent(static_cast<int>(args[1].numberOr(0)), args[2], args[3]);
  }
  if (n == "SETPARENT" || n == "SETOWNER") return selfV();
  if (n == "CHILDLIST") {
    std::vector<rt::Value> items;
    for (auto& c : children_) items.emplace_back(rt::ObjectPtr(c));
    return rt::Value::array(std::move(items));
  }
  if (n == "SETPARENTVALUE") return {};
  return rt::Object::callMethod(name, args);
}

// ---------------------------------------------------------------- DrawingArea

namespace {
class AreaWidget : public QWidget {
 public:
  QImage bitmap;
 protected:
  void paintEvent(QPaintEvent*) override {
    if (bitmap.isNull()) return;
    QPainter p(this);
    p.drawImage(rect(), bitmap);
  }
};
}  // namespace

DrawingArea::DrawingArea() : Control(ControlKind::DrawingArea, new AreaWidget) {
  widget_->setAutoFillBackground(true);
}

void DrawingArea::onParentResized() {
  if (!widget_ || !parent_ || !parent_->widget()) return;
  QWidget* pw = parent_->widget();
  size_ = {double(pw->width()), double(pw->height())};
  pos_ = {0, 0};
  widget_->setGeometry(0, 0, pw->width(), pw->height());
  layoutChildren();
}

void DrawingArea::setBitmap(const QImage& img) {
  static_cast<AreaWidget*>(widget_.data())->bitmap = img;
  widget_->update();
}

QImage DrawingArea::bitmap() const { return static_cast<AreaWidget*>(widget_.data())->bitmap; }

// ---------------------------------------------------------------- Window

Window::Window(ControlKind kind, QWidget* w) : Control(kind, w) {
  w->setWindowFlag(Qt::Window, true);
  w->installEventFilter(WindowFilter::instance());
}

Window::~Window() {
  if (disabledOwner_)
    if (auto o = owner_.lock(); o && --o->modalsShown_ == 0 && o->area_) o->drawingArea().enable();
}

void Window::registerWithTask() {
  guiState(rt::currentTask()).windows.push_back(std::static_pointer_cast<Window>(shared_from_this()));
}

std::shared_ptr<Window> Window::createDialog(const std::string& title, Point pos, Size size,
                                             const std::shared_ptr<Window>& owner) {
  auto w = std::shared_ptr<Window>(new Window(ControlKind::Dialog, new QWidget(nullptr, Qt::Window)));
  setUpDialog(w, title, pos, size, owner);
  return w;
}

void Window::setUpDialog(const std::shared_ptr<Window>& w, const std::string& title, Point pos, Size size,
                         const std::shared_ptr<Window>& owner) {
  w->owner_ = owner;
  w->widget_->setAttribute(Qt::WA_DontShowOnScreen, false);
  w->pos_ = pos;
  w->size_ = size;
  w->applyGeometry();
  w->area_ = std::make_shared<DrawingArea>();
  w->area_->parent_ = w.get();
  w->area_->widget_->setParent(w->widget_);
  w->area_->size_ = size;
  w->area_->widget_->setGeometry(0, 0, w->widget_->width(), w->widget_->height());
  w->area_->widget_->show();
  w->children_.push_back(w->area_);
  w->setTitle(title);
  w->registerWithTask();
}

std::string Window::title() const { return widget_ ? widget_->windowTitle().toStdString() : caption_; }
void Window::setTitle(const std::string& t) {
  caption_ = t;
  if (widget_) widget_->setWindowTitle(QString::fromStdString(t));
}

Control& Window::drawingArea() { return area_ ? *area_ : *this; }
std::shared_ptr<Control> Window::drawingAreaPtr() { return area_ ? area_ : self(); }

void Window::setAlwaysOnTop(bool on) {
  onTop_ = on;
  if (widget_) widget_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void Window::setModal(bool on) {
  modal_ = on;
  if (isVisible()) ownerDisabledChanged(on);
}

void Window::ownerDisabledChanged(bool shown) {
  auto o = owner_.lock();
  if (!o || o->destroyed()) return;
  // Several modal windows may hang on one owner: it is given back when the last one goes.
  if (shown && modal_ && !disabledOwner_) {
    if (o->modalsShown_++ == 0) o->drawingArea().disable();
    disabledOwner_ = true;
  } else if (!shown && disabledOwner_) {
    if (--o->modalsShown_ == 0) o->drawingArea().enable();
    disabledOwner_ = false;
  }
}

void Window::setCloseBox(bool on) {
  closeBox_ = on;
  if (widget_) widget_->setWindowFlag(Qt::WindowCloseButtonHint, on);
}
void Window::setMaxButton(bool on) {
  if (widget_) widget_->setWindowFlag(Qt::WindowMaximizeButtonHint, on);
}
void Window::setMinButton(bool on) {
  if (widget_) widget_->setWindowFlag(Qt::WindowMinimizeButtonHint, on);
}

void Window::setFrameState(int state) {
  if (!widget_) return;
  Qt::WindowStates st = widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == 2) st |= Qt::WindowMinimized;
  if (state == 3) st |= Qt::WindowMaximized;
  widget_->setWindowState(st);
}

int Window::frameState() const {
  if (!widget_) return 1;
  auto st = widget_->windowState();
  return st & Qt::WindowMinimized ? 2 : st & Qt::WindowMaximized ? 3 : 1;
}

void Window::centre() {
  Size d = desktopSize();
  Point base{0, 0};
  Size area = d;
  if (auto o = owner_.lock(); o && !o->destroyed()) {
    base = o->position();
    area = o->size();
  }
  setPos({base.x + (area.width - size_.width) / 2, base.y + (area.height - size_.height) / 2});
}

Size Window::desktopSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {1024, 768};
  QRect g = s->geometry();
  return {double(g.width()), double(g.height())};
}

void Window::destroy() {
  if (gone_) return;
  ownerDisabledChanged(false);
  area_.reset();
  auto keep = self();
  if (rt::Task* t = ownerTask())
    if (auto* st = guiStateIf(*t)) std::erase(st->windows, keep);
  Control::destroy();
}

rt::Value Window::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "TITLE") return title();
  if (n == "ALWAYSONTOP") return onTop_;
  return Control::getMember(name);
}

rt::Value Window::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  if (n == "DRAWINGAREA") return rt::Value(rt::ObjectPtr(drawingAreaPtr()));
  if (n == "SETTITLE") { setTitle(args[1].stringOr("")); return true; }
  if (n == "SETMODALSTATE") { setModal(args[1].numberOr(0) != 0); return true; }
  if (n == "SETFRAMESTATE") { setFrameState(static_cast<int>(args[1].numberOr(1))); return true; }
  if (n == "GETFRAMESTATE") return frameState();
  if (n == "OWNER") {
    auto o = owner();
    return o ? rt::Value(rt::ObjectPtr(o)) : rt::Value();
  }
  return Control::callMethod(name, args);
}

int systemMetric(int index) {
  QScreen* scr = QGuiApplication::primaryScreen();
  QRect screen = scr ? scr->geometry() : QRect(0, 0, 1024, 768);
  QRect avail = scr ? scr->availableGeometry() : screen;
  QStyle* st = QApplication::style();
  int caption = st ? st->pixelMetric(QStyle::PM_TitleBarHeight) : 22;
  int frame = st ? std::max(1, st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)) : 4;
  int menu = QFontMetrics(QApplication::font()).height() + 6;
  switch (index) {
    case 0: return screen.width();
    case 1: return screen.height();
    case 4: return caption;
    case 5: case 6: return 1;
    case 15: return menu;
    case 16: return avail.width();
    case 17: return avail.height() - caption;
    case 32: case 33: return frame;
    case 54: case 55: return caption - 2;
    case 61: return avail.width() + 2 * frame;
    case 62: return avail.height() + 2 * frame;
    default: return 0;
  }
}

std::vector<std::shared_ptr<Window>> Window::windowsOf(const rt::Task& task) {
  std::vector<std::shared_ptr<Window>> r;
  if (auto* st = guiStateIf(task))
    for (auto& w : st->windows)
      if (w && !w->destroyed()) r.push_back(w);
  return r;
}

std::shared_ptr<Window> Window::topWindowOf(const rt::Task& task) {
  auto ws = windowsOf(task);
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->isVisible()) return *it;
  return ws.empty() ? nullptr : ws.back();
}

}  // namespace vab::gui
