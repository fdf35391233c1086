// Menus: a window's menu bar, pull-down and popup menus, and the owner-drawn image menu.
// Picking an item posts ev::ItemSelected to the task that made the menu, addressed to the
// menu; that task's loop hands it back (dispatchEvent), and the item's block runs there, in
// that task's fiber, with (item number, checked, menu).
#pragma once

#include <QColor>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vab::gui {

namespace menu {
constexpr int Separator = 4;         // item style
constexpr int Checked = 8192;        // item attributes
constexpr int Disabled = 16384;
constexpr int OwnerDraw = 131072;
constexpr int ItemMarked = ev::Base + 122;  // the pointer or the cursor keys rest on an item
}  // namespace menu

class Menu;

struct MenuItem {
  // "~" stands before the accelerator letter; a tab separates the shortcut text. For a
  // submenu item the submenu's title is shown.
  std::string caption;
  // A block {|nItem, lChecked, oMenu| ...}, or an event code (number) posted to the owner task
  // with mp1 = item number, mp2 = the menu.
  rt::Value action;
  int style = 0;      // menu::Separator
  int attribute = 0;  // menu::Checked | menu::Disabled | menu::OwnerDraw
  std::shared_ptr<Menu> submenu;
  QImage image;  // image menus: drawn beside a checked item
};

// The text a caption shows, with the accelerator marked the Qt way ("~Fájl" -> "&Fájl").
QString menuCaptionToQt(const std::string& caption);
// The accelerator letter of a caption, upper-cased; 0 when none.
char32_t menuAccelerator(const std::string& caption);

// What menu bars and menus share: the item list and its Qt actions.
class MenuBase : public Control {
 public:
  ~MenuBase() override;

  // Appends an item; returns the number of items.
  int addItem(MenuItem item);
  // Convenience: caption and block (or event code), optional style and attribute.
  int addItem(const std::string& caption, rt::Value action, int style = 0, int attribute = 0);
  // A submenu item showing the submenu's title.
  int addSubmenu(const std::shared_ptr<Menu>& sub, int attribute = 0);
  void insItem(int pos, MenuItem item);  // 1-based; before item pos
  void setItem(int pos, MenuItem item);
  void delItem(int pos);
  const MenuItem* getItem(int pos) const;  // null when out of range
  int numItems() const { return static_cast<int>(items_.size()); }

  void enableItem(int pos);
  void disableItem(int pos);
  bool isItemEnabled(int pos) const;
  void checkItem(int pos, bool on = true);
  void uncheckItem(int pos) { checkItem(pos, false); }
  bool isItemChecked(int pos) const;

  // The user picked item pos: false for disabled items, separators, submenus and positions
  // out of range; otherwise the selection is posted to the owner task.
  bool selectItem(int pos);
  // The first enabled item whose accelerator is `letter` (case-insensitive); 0 when none.
  int itemByLetter(char32_t letter) const;
  // Picks (an item) or opens (a submenu) by accelerator; false when no item has it.
  bool selectByLetter(char32_t letter);

  // Evaluated with (item number, menu) in the owner task when an item is marked.
  rt::Value itemMarkedBlock;

  // ev::ItemSelected runs the item's action; menu::ItemMarked the marked block.
  bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) override;
  // A key from the queue: a letter (or Alt+letter) picks by accelerator, other keys go to
  // the Qt menu.
  bool keyboard(int keyCode) override;
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 protected:
  explicit MenuBase(QWidget* w);
  void rebuild();
  void syncAction(int pos);
  virtual void openSubmenu(int pos) = 0;
  void release(const MenuItem& it);
  friend class Menu;

  std::vector<MenuItem> items_;
  std::vector<QAction*> actions_;
};

// A pull-down or popup menu ("XbpMenu").
class Menu : public MenuBase {
 public:
  Menu();
  std::string className() const override { return "XbpMenu"; }
  // The caption on the parent bar or menu ("~" marks the accelerator).
  std::string title() const { return title_; }
  void setTitle(const std::string& t);
  // Shows the menu at a point of a control (pixels from its lower-left corner); returns at
  // once, the selection arrives as an event.
  void popup(Control& over, Point pos);
  void close();
  bool isOpen() const;
  QMenu* qmenu() const;

  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;

 protected:
  explicit Menu(QMenu* m);
  void openSubmenu(int pos) override;

 private:
  friend class MenuBase;
  std::string title_;
  // The bar or menu this one hangs on; either may be destroyed first.
  std::weak_ptr<Control> holder_;
  std::shared_ptr<MenuBase> holder() const;
};

// The menu bar of a dialog ("XbpMenuBar"). Alt with the accelerator of a bar item opens its
// menu, whatever control of the window has the focus.
class MenuBar : public MenuBase {
 public:
  // Makes the bar of `w` (one per window; a second call gives the same bar).
  static std::shared_ptr<MenuBar> create(Window& w);
  static std::shared_ptr<MenuBar> of(const Window& w);
  ~MenuBar() override;
  std::string className() const override { return "XbpMenuBar"; }
  QMenuBar* qmenuBar() const;
  // The menu of the bar item whose accelerator is `letter`, opened; null when none.
  std::shared_ptr<Menu> openByLetter(char32_t letter);
  int height() const;

  // Owner-drawn bar items: the caption on the bar's colour, the selected item on the window
  // colour; an item is as wide as its caption (blanks included) plus the 5 pixels it is drawn
  // in, and as high as the font's average character width plus 10.
  void setOwnerDrawn(bool on);
  bool ownerDrawn() const { return ownerDrawn_; }
  Size measureBarItem(int pos) const;

 protected:
  MenuBar();
  void openSubmenu(int pos) override;

 private:
  friend class MenuBarFilter;
  void layoutInWindow();
  QPointer<QWidget> host_;
  bool ownerDrawn_ = false;
};

// The owner-drawn popup: light page, a side bar with an upward caption, framed highlight,
// item images beside checked items, a right-aligned shortcut column ("XbpImageMenu").
class ImageMenu : public Menu {
 public:
  ImageMenu();
  std::string className() const override { return "XbpImageMenu"; }

  // Sizes are fixed by create(): set barText (and the colours) before it.
  std::string barText;
  QColor selColor{220, 220, 220};
  QColor selOutlineColor{28, 28, 28};
  QColor barTextColor;  // invalid: selOutlineColor
  void create();

  // Item width and height in pixels as painted; the widest item measured so far sets the
  // smallest width of all.
  Size measureItem(int pos);
  int barWidth() const { return barWidth_; }
  int itemWidth() const { return itemWidth_; }
  // Room for item images: 16 while a variable MENUIMAGE exists, else 0.
  static int imageBoxSize();

  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;

 private:
  friend class ImageMenuWidget;
  int fontWidth_ = 0;
  int fontHeight_ = 0;
  int barWidth_ = 0;
  int itemWidth_ = 0;
  QFont barFont_;
  bool created_ = false;
};

}  // namespace vab::gui
