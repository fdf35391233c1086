// The base control class and the windows. A control is created on a parent (a window's
// drawing area or another control) with a position from the parent's lower-left corner and a
// size; it belongs to the task that created it, and its events (keys, clicks, activation)
// go to that task's queue addressed to it. The loop that takes them hands each one back to
// Control::handleEvent, which does the default work (a key edits a field, an activation
// runs the activate block).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

namespace vab::gui {

class Window;
struct TaskLink;

enum class ControlKind {
  Dialog,       // "XbpDialog": a top-level window with a drawing area
  Crt,          // "XbpCrt": a character-cell window
  DrawingArea,  // "XbpIWindow": the client area of a dialog
  Static,       // "XbpStatic"
  PushButton,   // "XbpPushButton"
  EntryField,   // "XbpSLE"
  Mle,          // "XbpMLE"
  ListBox,      // "XbpListBox"
  ComboBox,     // "XbpCombobox"
  SpinButton,   // "XbpSpinbutton"
  CheckBox,     // "XbpCheckbox"
  RadioButton,  // "XbpRadiobutton"
  TabPage,      // "XbpTabPage"
  StatusBar,    // "XbpStatusBar"
  Custom,       // made by a higher layer (browse, menus)
};
// The class name the system compares ("XbpPushButton", ...).
const char* kindClassName(ControlKind k);

class Control : public rt::Object, public std::enable_shared_from_this<Control> {
 public:
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind kind() const { return kind_; }
  // "XbpPushButton" etc.; a derived class of a higher layer may answer its own name.
  std::string className() const override;

  // ---- tree
  Control* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Control>>& childList() const { return children_; }
  // The top-level window holding this control (itself for a window).
  Window* window();
  // The task the control belongs to; null once that task has ended.
  rt::Task* ownerTask() const;
  QWidget* widget() const { return widget_; }
  // Where children's widgets go (the page area of a tab page, for instance).
  virtual QWidget* clientWidget() const { return widget_; }
  // The control a widget belongs to (also for inner widgets of a composite control).
  static Control* fromWidget(const QWidget* w);
  std::shared_ptr<Control> self() { return shared_from_this(); }

  // ---- geometry (pixels, from the parent's lower-left corner, y up)
  Point position() const { return pos_; }
  Size size() const { return size_; }
  void setPos(Point p);
  void setSize(Size s);
  void setPosAndSize(Point p, Size s);
  // The size available to children (the client size).
  Size clientSize() const;

  // ---- state
  bool isVisible() const;
  void show();
  void hide();
  // The control's own state, as set by enable()/disable() (a disabled parent aside).
  bool isEnabled() const;
  // Whether input reaches it: it and all its parents are enabled.
  bool acceptsInput() const;
  void enable();
  void disable();
  bool setFocus();
  bool hasFocus() const;
  // Whether Tab stops at the control.
  void setTabStop(bool on);
  bool tabStop() const;
  void toFront();

  // ---- looks
  virtual std::string caption() const { return caption_; }
  virtual void setCaption(const std::string& text);
  void setFontCompoundName(const std::string& name);
  std::string fontCompoundName() const { return fontName_; }
  // Colour numbers (see colorFromNumber); colour::Default restores the default.
  void setColorFG(long colourNumber);
  void setColorBG(long colourNumber);
  // The background colour number last set (colour::Default when none was).
  long colorBG() const { return bg_; }
  void setTooltipText(const std::string& text);
  std::string tooltipText() const;
  // System pointer shapes: 1 arrow, 2 text beam, 3 wait, 4 cross, 5 up arrow, 6..9 sizing,
  // 10 forbidden, 11 hand.
  void setPointer(int systemPointer);
  int pointer() const { return pointer_; }

  rt::Value cargo;

  // ---- data: the value shown, and the data link (a get/set block)
  virtual rt::Value value() const { return {}; }
  virtual void setValue(const rt::Value&) {}
  rt::Value dataLink;
  // value := dataLink() (with the owner task current); false without a link.
  bool getData();
  // dataLink(value); false without a link.
  bool setData();

  // ---- events
  // Blocks evaluated with (mp1, mp2, self) by the default handling: activate (push button,
  // menu-like selection), keyboard (before the key's own work; mp1 = key), and the others by
  // event code.
  rt::Value activateBlock;
  rt::Value keyboardBlock;
  void setEventBlock(int code, rt::Value block);
  rt::Value eventBlock(int code) const;

  // The default work for an event taken from the queue; true when the control used it.
  virtual bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2);
  // Posts an event to the owner task addressed to this control.
  void post(int code, rt::Value mp1 = {}, rt::Value mp2 = {});
  // The work of a key: the keyboard block, then the widget's own editing (replayed into it).
  virtual bool keyboard(int keyCode);

  // Destroys the widget and the children; the object stays as an empty shell.
  virtual void destroy();
  bool destroyed() const { return gone_ || widget_.isNull(); }

  // rt::Object: members reached by name from compiled texts (caption, cargo, value...).
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Attaches a freshly made control to its parent at a position; done by makeControl.
  void attach(Control* parent, Point pos, Size size, bool visible = true);

 protected:
  Control(ControlKind kind, QWidget* widget);
  // Lays the widget out again (after a move, a resize, or a resize of the parent).
  void applyGeometry();
  // Sends a key straight to the widget (bypassing the queue).
  bool replayKey(int keyCode, QWidget* to = nullptr);
  // Widgets of a composite control that should also report keys and focus.
  void watchWidget(QWidget* w);
  // Runs a block with the owner task current.
  rt::Value evalOwned(const rt::Value& block, std::vector<rt::Value> args);
  virtual void onParentResized() { applyGeometry(); }
  // Re-lays the children after the client area changed size.
  void layoutChildren();

  ControlKind kind_;
  QPointer<QWidget> widget_;
  Control* parent_ = nullptr;
  std::vector<std::shared_ptr<Control>> children_;
  std::shared_ptr<TaskLink> task_;
  Point pos_;
  Size size_;
  std::string caption_;
  std::string fontName_;
  int pointer_ = 1;
  long bg_ = colour::Default;
  std::vector<std::pair<int, rt::Value>> eventBlocks_;
  bool gone_ = false;

  friend class Window;
  friend class ControlFilter;
};

// Makes a control of type T on `parent` at `pos` with `size`; the control belongs to the
// current task. Extra arguments go to T's constructor.
template <class T, class... A>
std::shared_ptr<T> makeControl(Control& parent, Point pos, Size size, A&&... args) {
  auto c = std::make_shared<T>(std::forward<A>(args)...);
  c->attach(&parent, pos, size);
  return c;
}

// The drawing area of a dialog: holds the controls, a background bitmap, and a paint block.
class DrawingArea : public Control {
 public:
  DrawingArea();
  // Shown scaled to the area; a null image removes it.
  void setBitmap(const QImage& img);
  QImage bitmap() const;

 protected:
  // The area always fills its window.
  void onParentResized() override;
};

// A top-level window: a dialog (with a drawing area) or a character-cell window.
class Window : public Control {
 public:
  // A dialog of `size` at `pos` (desktop pixels from the lower-left corner); `owner` is the
  // window it belongs to (null: the desktop). Created hidden.
  static std::shared_ptr<Window> createDialog(const std::string& title, Point pos, Size size,
                                              const std::shared_ptr<Window>& owner = nullptr);
  ~Window() override;

  std::string caption() const override { return title(); }
  void setCaption(const std::string& text) override { setTitle(text); }
  std::string title() const;
  void setTitle(const std::string& t);
  std::shared_ptr<Window> owner() const { return owner_.lock(); }
  // The drawing area (dialogs); the window itself for character-cell windows.
  Control& drawingArea();
  std::shared_ptr<Control> drawingAreaPtr();

  void setAlwaysOnTop(bool on);
  bool alwaysOnTop() const { return onTop_; }
  // Modal windows disable their owner while shown and enable it again when hidden or
  // destroyed.
  void setModal(bool on);
  bool modal() const { return modal_; }
  // The close box posts ev::Close to the owner task; without it the box is hidden.
  void setCloseBox(bool on);
  void setMaxButton(bool on);
  void setMinButton(bool on);
  // 1 normal, 2 minimised, 3 maximised.
  void setFrameState(int state);
  int frameState() const;
  // Centres the window over its owner (or the desktop).
  void centre();

  // The desktop size in pixels.
  static Size desktopSize();

  void destroy() override;
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Windows of a task, oldest first (alive ones only).
  static std::vector<std::shared_ptr<Window>> windowsOf(const rt::Task& task);
  // The most recent visible window of a task (the one a key without target goes to).
  static std::shared_ptr<Window> topWindowOf(const rt::Task& task);

 protected:
  explicit Window(ControlKind kind, QWidget* w);
  // A dialog of a derived class: `w` made with Window(ControlKind::Dialog, new QWidget(nullptr,
  // Qt::Window)) gets what createDialog gives its own (drawing area, title, the task's list).
  static void setUpDialog(const std::shared_ptr<Window>& w, const std::string& title, Point pos, Size size,
                          const std::shared_ptr<Window>& owner);
  void registerWithTask();
  void ownerDisabledChanged(bool shown);
  friend class WindowFilter;
  friend class Control;

  std::weak_ptr<Window> owner_;
  std::shared_ptr<Control> area_;
  bool onTop_ = false;
  bool modal_ = false;
  bool closeBox_ = true;
  bool disabledOwner_ = false;  // this window keeps its owner disabled
  int modalsShown_ = 0;         // modal windows shown over this one
};

// System metrics by their Windows index numbers (0/1 screen, 4 caption height, 5/6 border,
// 15 menu bar, 16/17 full-screen client, 32/33 sizing frame, 54/55 menu-bar buttons,
// 61/62 maximised window), answered from the screen and the style in use; 0 for others.
int systemMetric(int index);

}  // namespace vab::gui
