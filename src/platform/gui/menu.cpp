#include "platform/gui/menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <map>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::gui {

namespace {

// Menus handle their own keys and clicks like any native menu; only the selection goes to the
// owner's queue. This filter, installed after the control filter, runs first and hands input
// straight to the menu widget.
class MenuInputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        obj->event(e);
        return true;
      default:
        return false;
    }
  }
  static MenuInputFilter* instance() {
    static MenuInputFilter* f = new MenuInputFilter;
    return f;
  }
};

std::u32string toU32(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }

char32_t upperChar(char32_t c) {
  QString s = QString::fromUcs4(&c, 1).toUpper();
  return s.isEmpty() ? c : s.toUcs4().value(0);
}

std::string captionOf(const MenuItem& it) {
  if (it.submenu) return it.submenu->title();
  return it.caption;
}

bool isSeparator(const MenuItem& it) { return (it.style & menu::Separator) != 0; }

// Bar of each window, for Alt+letter. Entries of windows that are gone are dropped on the
// way, before their address can come back for another window.
struct BarEntry {
  QPointer<const QWidget> host;
  std::weak_ptr<MenuBar> bar;
};
std::map<const QWidget*, BarEntry>& barsByWindow() {
  static std::map<const QWidget*, BarEntry> m;
  return m;
}

std::shared_ptr<MenuBar> barOf(const QWidget* host) {
  auto& m = barsByWindow();
  for (auto it = m.begin(); it != m.end();)
    it = it->second.host.isNull() || it->second.bar.expired() ? m.erase(it) : std::next(it);
  auto it = m.find(host);
  return it == m.end() ? nullptr : it->second.bar.lock();
}

}  // namespace

QString menuCaptionToQt(const std::string& caption) {
  QString out;
  QString in = QString::fromStdString(caption);
  for (QChar c : in) {
    if (c == QLatin1Char('&')) out += QLatin1String("&&");
    else if (c == QLatin1Char('~')) out += QLatin1Char('&');
    else out += c;
  }
  return out;
}

char32_t menuAccelerator(const std::string& caption) {
  std::u32string s = toU32(caption);
  size_t tab = s.find(U'\t');
  for (size_t i = 0; i + 1 < s.size() && i + 1 < tab; ++i)
    if (s[i] == U'~') return upperChar(s[i + 1]);
  return 0;
}

// Alt+letter anywhere in a window opens the bar's menu with that accelerator: seen before the
// focused control turns the key into a queue event.
class MenuBarFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !w->window()) return false;
    auto bar = barOf(w->window());
    if (!bar || bar->destroyed()) return false;
    char32_t letter = 0;
    if (k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z) letter = U'A' + (k->key() - Qt::Key_A);
    else if (!k->text().isEmpty()) letter = upperChar(k->text().toUcs4().value(0));
    int pos = letter ? bar->itemByLetter(letter) : 0;
    if (!pos) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return true;
    }
    bar->openByLetter(letter);
    return true;
  }
  static void install() {
    static MenuBarFilter* f = [] {
      auto* x = new MenuBarFilter;
      qApp->installEventFilter(x);
      return x;
    }();
    (void)f;
  }
};

// ---------------------------------------------------------------- MenuBase

MenuBase::MenuBase(QWidget* w) : Control(ControlKind::Custom, w) {
  w->installEventFilter(MenuInputFilter::instance());
}

MenuBase::~MenuBase() = default;

// A submenu taken off this menu no longer hangs on it.
void MenuBase::release(const MenuItem& it) {
  if (it.submenu && it.submenu->holder().get() == this) it.submenu->holder_.reset();
}

int MenuBase::addItem(MenuItem item) {
  if (item.submenu) item.submenu->holder_ = weak_from_this();
  items_.push_back(std::move(item));
  rebuild();
  return numItems();
}

int MenuBase::addItem(const std::string& caption, rt::Value action, int style, int attribute) {
  MenuItem it;
  it.caption = caption;
  it.action = std::move(action);
  it.style = style;
  it.attribute = attribute;
  return addItem(std::move(it));
}

int MenuBase::addSubmenu(const std::shared_ptr<Menu>& sub, int attribute) {
  MenuItem it;
  it.submenu = sub;
  it.attribute = attribute;
  return addItem(std::move(it));
}

void MenuBase::insItem(int pos, MenuItem item) {
  pos = std::clamp(pos, 1, numItems() + 1);
  if (item.submenu) item.submenu->holder_ = weak_from_this();
  items_.insert(items_.begin() + (pos - 1), std::move(item));
  rebuild();
}

void MenuBase::setItem(int pos, MenuItem item) {
  if (pos < 1 || pos > numItems()) return;
  release(items_[pos - 1]);
  if (item.submenu) item.submenu->holder_ = weak_from_this();
  items_[pos - 1] = std::move(item);
  rebuild();
}

void MenuBase::delItem(int pos) {
  if (pos < 1 || pos > numItems()) return;
  release(items_[pos - 1]);
  items_.erase(items_.begin() + (pos - 1));
  rebuild();
}

const MenuItem* MenuBase::getItem(int pos) const {
  if (pos < 1 || pos > numItems()) return nullptr;
  return &items_[pos - 1];
}

void MenuBase::enableItem(int pos) {
  if (pos < 1 || pos > numItems()) return;
  items_[pos - 1].attribute &= ~menu::Disabled;
  syncAction(pos);
}

void MenuBase::disableItem(int pos) {
  if (pos < 1 || pos > numItems()) return;
  items_[pos - 1].attribute |= menu::Disabled;
  syncAction(pos);
}

bool MenuBase::isItemEnabled(int pos) const {
  const MenuItem* it = getItem(pos);
  return it && !(it->attribute & menu::Disabled);
}

void MenuBase::checkItem(int pos, bool on) {
  if (pos < 1 || pos > numItems()) return;
  if (on) items_[pos - 1].attribute |= menu::Checked;
  else items_[pos - 1].attribute &= ~menu::Checked;
  syncAction(pos);
}

bool MenuBase::isItemChecked(int pos) const {
  const MenuItem* it = getItem(pos);
  return it && (it->attribute & menu::Checked);
}

void MenuBase::rebuild() {
  if (!widget_) return;
  for (QAction* a : actions_) {
    widget_->removeAction(a);
    delete a;
  }
  actions_.clear();
  for (int i = 1; i <= numItems(); ++i) {
    const MenuItem& it = items_[i - 1];
    auto* a = new QAction(widget_);
    if (isSeparator(it)) {
      a->setSeparator(true);
    } else if (it.submenu) {
      a->setMenu(it.submenu->qmenu());
    } else {
      QObject::connect(a, &QAction::triggered, a, [this, a] {
        auto at = std::find(actions_.begin(), actions_.end(), a);
        if (at == actions_.end()) return;
        int pos = static_cast<int>(at - actions_.begin()) + 1;
        syncAction(pos);  // Qt toggled a checkable action: the item's state decides
        selectItem(pos);
      });
    }
    QObject::connect(a, &QAction::hovered, a, [this, a] {
      if (!itemMarkedBlock.isBlock()) return;
      auto at = std::find(actions_.begin(), actions_.end(), a);
      if (at != actions_.end()) post(menu::ItemMarked, static_cast<int>(at - actions_.begin()) + 1);
    });
    actions_.push_back(a);
    widget_->addAction(a);
    syncAction(i);
  }
}

void MenuBase::syncAction(int pos) {
  if (!widget_ || pos < 1 || pos > static_cast<int>(actions_.size())) return;
  const MenuItem& it = items_[pos - 1];
  QAction* a = actions_[pos - 1];
  if (isSeparator(it)) return;
  a->setText(menuCaptionToQt(captionOf(it)));
  a->setEnabled(!(it.attribute & menu::Disabled));
  bool checked = it.attribute & menu::Checked;
  a->setCheckable(checked && !it.submenu);
  a->setChecked(checked && !it.submenu);
  if (!it.image.isNull()) a->setIcon(QIcon(QPixmap::fromImage(it.image)));
  if (widget_) widget_->update();
}

bool MenuBase::selectItem(int pos) {
  const MenuItem* it = getItem(pos);
  if (!it || isSeparator(*it) || it->submenu || (it->attribute & menu::Disabled)) return false;
  post(ev::ItemSelected, pos);
  return true;
}

int MenuBase::itemByLetter(char32_t letter) const {
  letter = upperChar(letter);
  for (int i = 1; i <= numItems(); ++i) {
    const MenuItem& it = items_[i - 1];
    if (isSeparator(it) || (it.attribute & menu::Disabled)) continue;
    if (menuAccelerator(captionOf(it)) == letter) return i;
  }
  return 0;
}

bool MenuBase::selectByLetter(char32_t letter) {
  int pos = itemByLetter(letter);
  if (!pos) return false;
  if (items_[pos - 1].submenu) {
    openSubmenu(pos);
    return true;
  }
  // A picked item closes the open menus, as a click does.
  for (auto* mm = dynamic_cast<Menu*>(this); mm;) {
    mm->close();
    auto up = mm->holder();
    mm = dynamic_cast<Menu*>(up.get());
  }
  return selectItem(pos);
}

bool MenuBase::handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) {
  if (destroyed()) return false;
  if (code == ev::ItemSelected && mp1.isNumeric()) {
    int pos = static_cast<int>(mp1.asInt());
    const MenuItem* it = getItem(pos);
    // The item may have been disabled while the event waited.
    if (!it || isSeparator(*it) || it->submenu || (it->attribute & menu::Disabled)) return false;
    rt::Value action = it->action;
    bool checked = it->attribute & menu::Checked;
    rt::Value me{rt::ObjectPtr(self())};
    if (action.isBlock()) {
      evalOwned(action, {rt::Value(pos), rt::Value(checked), me});
    } else if (action.isNumeric()) {
      if (rt::Task* t = ownerTask()) postEvent(*t, Event{static_cast<int>(action.asInt()), rt::Value(pos), me, nullptr});
    } else {
      return false;
    }
    return true;
  }
  if (code == menu::ItemMarked && mp1.isNumeric()) {
    if (!itemMarkedBlock.isBlock()) return false;
    evalOwned(itemMarkedBlock, {mp1, rt::Value(rt::ObjectPtr(self()))});
    return true;
  }
  return Control::handleEvent(code, mp1, mp2);
}

bool MenuBase::keyboard(int keyCode) {
  if (keyboardBlock.isBlock()) evalOwned(keyboardBlock, {keyCode, rt::Value(), rt::Value(rt::ObjectPtr(self()))});
  if (destroyed()) return true;
  char32_t letter = 0;
  if (keyCode > 32 && keyCode < key::Virtual) letter = static_cast<char32_t>(keyCode);
  else if (keyCode >= key::altLetter('A') && keyCode <= key::altLetter('Z')) letter = U'A' + (keyCode - key::altLetter('A'));
  if (letter) return selectByLetter(letter);
  return replayKey(keyCode);
}

rt::Value MenuBase::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "ITEMMARKED") return itemMarkedBlock;
  return Control::getMember(name);
}

void MenuBase::setMember(std::string_view name, const rt::Value& v) {
  std::string n = rt::upperName(name);
  if (n == "ITEMMARKED") itemMarkedBlock = v;
  else Control::setMember(name, v);
}

rt::Value MenuBase::callMethod(std::string_view name, rt::Args args) {
  std::string n = rt::upperName(name);
  auto pos = [&] { return static_cast<int>(args[1].numberOr(0)); };
  if (n == "ADDITEM" || n == "INSITEM" || n == "SETITEM") {
    // {caption or submenu, block, style, attribute}; INSITEM and SETITEM take the position first.
    const rt::Value& d = n == "ADDITEM" ? args[1] : args[2];
    MenuItem it;
    if (d.isArray()) {
      const auto& a = *d.asArray();
      const rt::Value& cap = a.size() > 0 ? a.items[0] : rt::Value();
      if (cap.isObject()) it.submenu = std::dynamic_pointer_cast<Menu>(cap.asObject());
      else it.caption = cap.stringOr("");
      if (a.size() > 1) it.action = a.items[1];
      if (a.size() > 2) it.style = static_cast<int>(a.items[2].numberOr(0));
      if (a.size() > 3) it.attribute = static_cast<int>(a.items[3].numberOr(0));
    }
    if (n == "ADDITEM") return addItem(std::move(it));
    if (n == "INSITEM") insItem(pos(), std::move(it));
    else setItem(pos(), std::move(it));
    return numItems();
  }
  if (n == "DELITEM") { delItem(pos()); return numItems(); }
  if (n == "NUMITEMS") return numItems();
  if (n == "GETITEM") {
    const MenuItem* it = getItem(pos());
    if (!it) return {};
    rt::Value cap = it->submenu ? rt::Value(rt::ObjectPtr(it->submenu)) : rt::Value(it->caption);
    return rt::Value::array({cap, it->action, it->style ? rt::Value(it->style) : rt::Value(), rt::Value(it->attribute)});
  }
  if (n == "CHECKITEM") { checkItem(pos(), args[2].logicalOr(true)); return true; }
  if (n == "UNCHECKITEM") { uncheckItem(pos()); return true; }
  if (n == "ISITEMCHECKED") return isItemChecked(pos());
  if (n == "ENABLEITEM") { enableItem(pos()); return true; }
  if (n == "DISABLEITEM") { disableItem(pos()); return true; }
  if (n == "ISITEMENABLED") return isItemEnabled(pos());
  if (n == "SELECTITEM") return selectItem(pos());
  return Control::callMethod(name, args);
}

// ---------------------------------------------------------------- Menu

Menu::Menu() : Menu(new QMenu) {}

Menu::Menu(QMenu* m) : MenuBase(m) {}

QMenu* Menu::qmenu() const { return static_cast<QMenu*>(widget_.data()); }

std::shared_ptr<MenuBase> Menu::holder() const { return std::dynamic_pointer_cast<MenuBase>(holder_.lock()); }

void Menu::setTitle(const std::string& t) {
  title_ = t;
  if (QMenu* m = qmenu()) m->setTitle(menuCaptionToQt(t));
  if (auto h = holder())
    for (int i = 1; i <= h->numItems(); ++i)
      if (h->items_[i - 1].submenu.get() == this) h->syncAction(i);
}

void Menu::popup(Control& over, Point pos) {
  QMenu* m = qmenu();
  QWidget* w = over.widget();
  if (!m || !w) return;
  QPoint at(static_cast<int>(pos.x), w->height() - static_cast<int>(pos.y));
  m->popup(w->mapToGlobal(at));
}

void Menu::close() {
  if (QMenu* m = qmenu()) m->hide();
}

bool Menu::isOpen() const { return qmenu() && qmenu()->isVisible(); }

void Menu::openSubmenu(int pos) {
  QMenu* m = qmenu();
  if (!m || pos < 1 || pos > static_cast<int>(actions_.size())) return;
  m->setActiveAction(actions_[pos - 1]);
  if (auto& sub = items_[pos - 1].submenu; sub && !sub->isOpen()) {
    QRect r = m->actionGeometry(actions_[pos - 1]);
    sub->qmenu()->popup(m->mapToGlobal(r.topRight()));
  }
}

rt::Value Menu::getMember(std::string_view name) {
  if (rt::upperName(name) == "TITLE") return title_;
  return MenuBase::getMember(name);
}

void Menu::setMember(std::string_view name, const rt::Value& v) {
  if (rt::upperName(name) == "TITLE") setTitle(v.stringOr(""));
  else MenuBase::setMember(name, v);
}

// ---------------------------------------------------------------- MenuBar

class MenuBarWidget : public QMenuBar {
 public:
  MenuBar* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!owner || !owner->ownerDrawn()) return QMenuBar::paintEvent(e);
    QPainter p(this);
    const QColor bar = palette().color(QPalette::Window);
    p.fillRect(rect(), bar);
    for (QAction* a : actions()) {
      QRect r = actionGeometry(a);
      if (r.isEmpty()) continue;
      p.fillRect(r, a == activeAction() ? palette().color(QPalette::Base) : bar);
      p.setPen(palette().color(a->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
      p.drawText(r.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, a->text());
    }
  }
};

// Bar item sizes of an owner-drawn bar.
class MenuBarStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                         const QWidget* w) const override {
    auto* bw = dynamic_cast<const MenuBarWidget*>(w);
    auto* mo = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    if (type == CT_MenuBarItem && bw && bw->owner && bw->owner->ownerDrawn() && mo) {
      const auto& acts = bw->actions();
      for (int i = 0; i < acts.size(); ++i)
        if (acts[i]->text() == mo->text) {
          Size s = bw->owner->measureBarItem(i + 1);
          return QSize(static_cast<int>(s.width), static_cast<int>(s.height));
        }
    }
    return QProxyStyle::sizeFromContents(type, opt, size, w);
  }
};

MenuBar::MenuBar() : MenuBase(new MenuBarWidget) {
  static_cast<MenuBarWidget*>(qmenuBar())->owner = this;
  qmenuBar()->setNativeMenuBar(false);
}

void MenuBar::setOwnerDrawn(bool on) {
  ownerDrawn_ = on;
  static MenuBarStyle* style = new MenuBarStyle;
  if (on) qmenuBar()->setStyle(style);
  rebuild();
  qmenuBar()->updateGeometry();
  layoutInWindow();
}

Size MenuBar::measureBarItem(int pos) const {
  const MenuItem* it = getItem(pos);
  if (!it || !qmenuBar()) return {};
  QString text = QString::fromStdString(captionOf(*it));
  text.remove(QLatin1Char('~'));
  QFontMetrics fm(qmenuBar()->font());
  // The caption is drawn 5 pixels in: the item is that much wider, so that a title without
  // trailing blanks is not cut.
  return {double(fm.horizontalAdvance(text) + 5), double(fm.averageCharWidth() + 10)};
}

MenuBar::~MenuBar() {
  barOf(nullptr);  // drops this bar's entry (its weak pointer has expired)
}

QMenuBar* MenuBar::qmenuBar() const { return static_cast<QMenuBar*>(widget_.data()); }

std::shared_ptr<MenuBar> MenuBar::of(const Window& w) {
  return barOf(w.widget());
}

std::shared_ptr<MenuBar> MenuBar::create(Window& w) {
  if (auto existing = of(w)) return existing;
  MenuBarFilter::install();
  std::shared_ptr<MenuBar> bar(new MenuBar);
  bar->host_ = w.widget();
  barsByWindow()[w.widget()] = BarEntry{w.widget(), bar};
  bar->widget_->setParent(w.widget());
  bar->widget_->show();
  // Keep the bar on top of the window and the drawing area below it, also after resizing.
  auto* relayout = new QObject(bar->widget_);
  std::weak_ptr<MenuBar> weak = bar;
  struct ResizeWatch : QObject {
    std::weak_ptr<MenuBar> bar;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [b = bar] {
          if (auto x = b.lock()) x->layoutInWindow();
        });
      return false;
    }
  };
  auto* watch = new ResizeWatch;
  watch->bar = weak;
  watch->setParent(relayout);
  w.widget()->installEventFilter(watch);
  bar->layoutInWindow();
  return bar;
}

int MenuBar::height() const { return qmenuBar() ? qmenuBar()->sizeHint().height() : 0; }

void MenuBar::layoutInWindow() {
  QWidget* host = host_.data();
  QMenuBar* b = qmenuBar();
  if (!host || !b) return;
  int h = height();
  b->setGeometry(0, 0, host->width(), h);
  b->raise();
  Control* win = Control::fromWidget(host);
  if (auto* w = dynamic_cast<Window*>(win)) {
    Control& area = w->drawingArea();
    if (&area != w) area.setPosAndSize({0, 0}, {double(host->width()), double(std::max(0, host->height() - h))});
  }
}

void MenuBar::openSubmenu(int pos) {
  QMenuBar* b = qmenuBar();
  if (!b || pos < 1 || pos > static_cast<int>(actions_.size())) return;
  b->setActiveAction(actions_[pos - 1]);
  auto& sub = items_[pos - 1].submenu;
  if (sub && !sub->isOpen()) {
    // The bar may not be on screen (offscreen runs): open the menu under its item ourselves.
    QRect r = b->actionGeometry(actions_[pos - 1]);
    sub->qmenu()->popup(b->mapToGlobal(r.bottomLeft()));
  }
}

std::shared_ptr<Menu> MenuBar::openByLetter(char32_t letter) {
  int pos = itemByLetter(letter);
  if (!pos) return nullptr;
  if (!items_[pos - 1].submenu) {
    selectItem(pos);
    return nullptr;
  }
  openSubmenu(pos);
  return items_[pos - 1].submenu;
}

// ---------------------------------------------------------------- ImageMenu

namespace {
const QColor kPage(245, 245, 255);
const QColor kDisabledText(160, 160, 160);

}  // namespace

class ImageMenuWidget : public QMenu {
 public:
  ImageMenu* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Item sizes of an image menu come from its own measuring.
class ImageMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                         const QWidget* w) const override {
    auto* mw = dynamic_cast<const ImageMenuWidget*>(w);
    if (type == CT_MenuItem && mw && mw->owner) {
      auto* mo = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
      if (mo) {
        // Find the item by its place among the actions: the option carries only its text.
        const auto& acts = mw->actions();
        for (int i = 0; i < acts.size(); ++i) {
          bool sameText = acts[i]->isSeparator() ? mo->menuItemType == QStyleOptionMenuItem::Separator
                                                 : acts[i]->text() == mo->text;
          if (sameText) {
            Size s = mw->owner->measureItem(i + 1);
            return QSize(static_cast<int>(s.width), static_cast<int>(s.height));
          }
        }
      }
    }
    return QProxyStyle::sizeFromContents(type, opt, size, w);
  }
  int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
    if (dynamic_cast<const ImageMenuWidget*>(w) &&
        (m == PM_MenuHMargin || m == PM_MenuVMargin || m == PM_MenuPanelWidth))
      return 0;
    return QProxyStyle::pixelMetric(m, opt, w);
  }
};

ImageMenu::ImageMenu() : Menu(new ImageMenuWidget) {
  auto* w = static_cast<ImageMenuWidget*>(qmenu());
  w->owner = this;
  static ImageMenuStyle* style = new ImageMenuStyle;
  w->setStyle(style);
}

int ImageMenu::imageBoxSize() {
  rt::Value v;
  return rt::findVar("MENUIMAGE", v) ? 16 : 0;
}

void ImageMenu::create() {
  QFontMetrics fm(qmenu()->font());
  fontWidth_ = fm.averageCharWidth();
  fontHeight_ = fm.height();
  if (!barText.empty()) {
    rt::Value name;
    std::string fontName = "12.Arial Bold";
    if (rt::findVar("cMenuFont", name) && name.isString() && !name.asString().empty()) fontName = name.asString();
    barFont_ = makeFont(fontName);
    barWidth_ = QFontMetrics(barFont_).height();
    // Measured with the menu's own font, as the bar's room was always reckoned.
    itemWidth_ = barWidth_ + fm.horizontalAdvance(QString::fromStdString(barText)) + 8 * fontWidth_ + 15;
  }
  if (!barTextColor.isValid()) barTextColor = selOutlineColor;
  qmenu()->setContentsMargins(barWidth_, 0, 0, 0);
  created_ = true;
}

Size ImageMenu::measureItem(int pos) {
  if (!created_) create();
  const MenuItem* it = getItem(pos);
  if (!it) return {};
  if (isSeparator(*it)) return {double(itemWidth_), 5};
  std::string cap = captionOf(*it);
  if (cap.empty() && !it->submenu) {
    return {double(barWidth_ + itemWidth_ + 20 + 8 * fontWidth_), double(fontHeight_ + 10)};
  }
  QString text = QString::fromStdString(cap);
  text.remove(QLatin1Char('~'));
  text.remove(QLatin1Char('\t'));
  QFontMetrics fm(qmenu()->font());
  int w = barWidth_ + fm.horizontalAdvance(text) + static_cast<int>(fontWidth_ * text.size() * 0.05) +
          8 * fontWidth_ + 20;
  itemWidth_ = std::max(itemWidth_, w);
  return {double(w), double(fontHeight_ + 10)};
}

rt::Value ImageMenu::getMember(std::string_view name) {
  std::string n = rt::upperName(name);
  if (n == "BARTEXT") return barText;
  return Menu::getMember(name);
}

void ImageMenu::setMember(std::string_view name, const rt::Value& v) {
  std::string n = rt::upperName(name);
  if (n == "BARTEXT") barText = v.stringOr("");
  else Menu::setMember(name, v);
}

void ImageMenuWidget::paintEvent(QPaintEvent*) {
  if (!owner) return;
  if (!owner->created_) owner->create();
  QPainter p(this);
  const int B = owner->barWidth_;
  const int S = ImageMenu::imageBoxSize();
  // Page and side bar with its caption written upwards from the bottom.
  p.fillRect(rect(), kPage);
  p.fillRect(QRect(0, 0, B, height()), owner->selColor);
  if (!owner->barText.empty()) {
    p.save();
    p.setFont(owner->barFont_);
    p.setPen(owner->barTextColor);
    p.translate(0, height() - 5);
    p.rotate(-90);
    p.drawText(QRect(0, 0, height(), B), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(owner->barText));
    p.restore();
  }
  const auto& acts = actions();
  for (int i = 0; i < acts.size(); ++i) {
    QAction* a = acts[i];
    const MenuItem* it = owner->getItem(i + 1);
    if (!it) continue;
    QRect r = actionGeometry(a);
    QRect hi(QPoint(r.left() + 5, r.top() + 1), QPoint(r.right() - 5, r.bottom()));
    QRect textBox(QPoint(r.left() + 15 + S, r.top() + 1), QPoint(r.right() - 5, r.bottom()));
    bool checked = it->attribute & menu::Checked;
    bool disabled = it->attribute & menu::Disabled;
    bool withImage = !it->image.isNull() && checked;
    bool selected = a == activeAction() && !isSeparator(*it);
    if (withImage) {
      QImage img = it->image;
      p.drawImage(QPoint(r.left() + 10, r.top() + (r.height() - img.height()) / 2), img);
    }
    if (selected) {
      p.setPen(owner->selOutlineColor);
      if (withImage) {
        p.drawRect(QRect(hi.topLeft(), QPoint(hi.left() + S + 10, hi.bottom())));
        hi.setLeft(hi.left() + S + 10);
      }
      p.setBrush(owner->selColor);
      p.drawRect(hi.adjusted(0, 0, -1, -1));
      p.setBrush(Qt::NoBrush);
    }
    if (isSeparator(*it)) {
      p.setPen(owner->selOutlineColor);
      int mid = textBox.center().y();
      p.drawLine(hi.left() + 5, mid, hi.right() - 10, mid);
      continue;
    }
    QString text = menuCaptionToQt(captionOf(*it));
    QString shortcut;
    if (int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
      shortcut = text.mid(tab + 1);
      text = text.left(tab);
    }
    p.setPen(disabled ? kDisabledText : palette().color(QPalette::WindowText));
    if (!shortcut.isEmpty())
      p.drawText(textBox.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, shortcut);
    p.drawText(textBox.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    if (it->submenu) p.drawText(QRect(r.right() - 14, r.top(), 10, r.height()), Qt::AlignCenter, QStringLiteral("▸"));
  }
  p.fillRect(QRect(width() - 3, 0, 3, height()), kPage);
}

VAB_REGISTER(image_menu) {
  rt::registerFunction("IMAGEBOXSIZE", [](rt::Args) { return rt::Value(ImageMenu::imageBoxSize()); }, 0, 0);
}

}  // namespace vab::gui
