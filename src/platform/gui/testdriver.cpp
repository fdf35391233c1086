#include "platform/gui/testdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <cstdlib>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/taskstate.h"
#include "platform/rt/numbers.h"

namespace vab::gui::test {

QApplication& app() {
  static QApplication* a = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vab_gui_tests";
    static char* argv[] = {name, nullptr};
    auto* created = new QApplication(argc, argv);
    rt::keepNumbersLocaleFree();  // as the program does once its application exists
    QApplication::setQuitOnLastWindowClosed(false);
    return created;
  }();
  return *a;
}

std::shared_ptr<FunctionThread> startThread(std::function<void()> fn) {
  app();
  auto t = std::make_shared<FunctionThread>();
  t->start(std::move(fn));
  return t;
}

bool pumpUntil(const std::function<bool()>& ready, int timeoutMs) {
  app();
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() >= timeoutMs) return ready();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!ready()) QThread::usleep(200);
  }
  return true;
}

void pump(int ms) {
  pumpUntil([] { return false; }, ms);
}

bool waitThreadEnd(const FunctionThread& t, int timeoutMs) {
  return pumpUntil([&t] { return !t.running(); }, timeoutMs);
}

bool readsInput(const rt::Task& task) {
  const GuiTaskState* st = guiStateIf(task);
  return st && st->readingInput && st->queue.empty();
}

void resetLastKey() {
  if (GuiTaskState* st = guiStateIf(rt::currentTask())) st->lastKey = 0;
}

bool waitReading(const FunctionThread& t, int timeoutMs) {
  return pumpUntil([&t] { return t.task() && readsInput(*t.task()); }, timeoutMs);
}

std::shared_ptr<Window> waitWindow(const FunctionThread& t, const std::string& title, int timeoutMs) {
  std::shared_ptr<Window> found;
  const bool ready = pumpUntil(
      [&] {
        found = nullptr;
        if (!t.task()) return false;
        for (auto& w : Window::windowsOf(*t.task()))
          if (w->isVisible() && (title.empty() || w->title().find(title) != std::string::npos)) found = w;
        return found != nullptr && readsInput(*t.task());
      },
      timeoutMs);
  return ready ? found : nullptr;
}

void sendKey(const std::shared_ptr<Control>& target, int keyCode) { postKey(target, keyCode); }

void sendKeys(const std::shared_ptr<Control>& target, const std::string& text) {
  for (char32_t ch : QString::fromStdString(text).toUcs4()) postKey(target, static_cast<int>(ch));
}

void moveMouse(Control& c, Point p) {
  QWidget* w = c.widget();
  if (!w) return;
  const QPointF local(p.x, w->height() - p.y);
  QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void sendKey(const FunctionThread& t, int keyCode) {
  if (t.task()) postKey(*t.task(), keyCode);
}

namespace {
void collect(Control& c, std::vector<std::shared_ptr<Control>>& out) {
  for (auto& ch : c.childList()) {
    if (!ch || ch->destroyed()) continue;
    out.push_back(ch);
    collect(*ch, out);
  }
}
}  // namespace

std::vector<std::shared_ptr<Control>> controls(Control& root) {
  std::vector<std::shared_ptr<Control>> out;
  collect(root, out);
  return out;
}

std::vector<std::shared_ptr<Control>> controls(Control& root, ControlKind kind) {
  auto all = controls(root);
  std::erase_if(all, [kind](auto& c) { return c->kind() != kind; });
  return all;
}

std::shared_ptr<Control> findControl(Control& root, const std::string& caption, std::optional<ControlKind> kind) {
  for (auto& c : controls(root)) {
    if (kind && c->kind() != *kind) continue;
    if (stripTilde(c->caption()) == caption) return c;
  }
  return nullptr;
}

std::string textOf(Control& c) {
  switch (c.kind()) {
    case ControlKind::EntryField: return static_cast<EntryField&>(c).text();
    case ControlKind::Mle: return static_cast<MultiLineEdit&>(c).text();
    case ControlKind::ComboBox: return static_cast<ComboBox&>(c).text();
    case ControlKind::SpinButton: return std::to_string(static_cast<SpinButton&>(c).number());
    case ControlKind::ListBox: {
      auto& l = static_cast<ListBox&>(c);
      auto sel = l.selected();
      return sel.empty() ? std::string() : l.item(sel.front());
    }
    default: return stripTilde(c.caption());
  }
}

std::vector<std::string> texts(Control& root) {
  std::vector<std::string> out;
  for (auto& c : controls(root)) {
    std::string t = textOf(*c);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

bool answer(const FunctionThread& t, const std::string& letter) {
  if (!t.task()) return false;
  auto w = Window::topWindowOf(*t.task());
  if (!w) return false;
  if (auto b = buttonByLetter(*w, letter)) {
    b->click();
    return true;
  }
  for (char32_t ch : QString::fromStdString(letter).toUcs4()) postKey(*t.task(), static_cast<int>(ch));
  return true;
}

std::string captionCut(Control& c) {
  auto* button = qobject_cast<QAbstractButton*>(c.widget());
  if (!button || !button->isVisible()) return {};
  const QString text = button->text().trimmed();
  if (text.isEmpty()) return {};
  QStyleOptionButton opt;
  opt.initFrom(button);
  opt.text = text;
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  else if (qobject_cast<QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  const QRect room = button->style()->subElementRect(contents, &opt, button);
  const QSize need = button->fontMetrics().size(Qt::TextShowMnemonic, text);
  if (need.width() <= room.width() && need.height() <= room.height()) return {};
  return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()) +
         " px, has " + std::to_string(room.width()) + "x" + std::to_string(room.height());
}

std::string headingsCut(Browse& b) {
  const QFontMetrics fm(b.font());
  std::string cut;
  for (int col = 1; col <= b.colCount(); ++col) {
    // The heading's lines are drawn 3 pixels in from each side of the column.
    const int room = b.columnPixelWidth(col) - 6;
    for (const QString& line : QString::fromStdString(b.headingText(col)).split(';')) {
      const QString text = line.trimmed();
      if (!text.isEmpty() && fm.horizontalAdvance(text) > room)
        cut += "column " + std::to_string(col) + " \"" + text.toStdString() + "\" needs " +
               std::to_string(fm.horizontalAdvance(text)) + " px, has " + std::to_string(room) + "; ";
    }
  }
  return cut;
}

bool savePng(Control& c, const std::string& path) {
  if (!c.widget()) return false;
  QWidget* w = c.widget();
  if (!w->testAttribute(Qt::WA_WState_Polished)) w->ensurePolished();
  QPixmap pm = w->grab();
  return !pm.isNull() && pm.save(QString::fromStdString(path), "PNG");
}

std::string pngDir() {
  const char* d = std::getenv("VAB_GUI_PNG_DIR");
  return d ? std::string(d) : std::string();
}

}  // namespace vab::gui::test
