// Windows and controls: modal windows over disabled owners, the control gallery (with PNGs),
// entry-field editing, tab pages, answering a box by letter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/gui/pspace.h"
#include "platform/gui/testdriver.h"

namespace vab::gui {
namespace {

TEST(WindowModal, ModalWindowDisablesTheOneBelowUntilClosed) {
  test::app();
  auto owner = Window::createDialog("Alsó", {100, 100}, {400, 300});
  auto ok = makeControl<PushButton>(*owner, {10, 10}, {80, 24});
  ok->setCaption("~Rendben");
  owner->show();
  EXPECT_TRUE(ok->isEnabled());

  auto box = Window::createDialog("Felső", {150, 150}, {200, 100}, owner);
  box->setModal(true);
  auto yes = makeControl<PushButton>(*box, {10, 10}, {80, 24});
  box->show();
  EXPECT_FALSE(owner->drawingArea().isEnabled());
  EXPECT_FALSE(ok->acceptsInput());
  EXPECT_TRUE(ok->isEnabled());  // its own state is untouched
  EXPECT_TRUE(yes->acceptsInput());
  EXPECT_EQ(Window::topWindowOf(rt::currentTask()), box);

  box->destroy();
  EXPECT_TRUE(owner->drawingArea().isEnabled());
  EXPECT_TRUE(ok->acceptsInput());
  EXPECT_EQ(Window::topWindowOf(rt::currentTask()), owner);

  // A modal window that is only hidden also gives the owner back.
  auto again = Window::createDialog("Újra", {150, 150}, {200, 100}, owner);
  again->setModal(true);
  again->show();
  EXPECT_FALSE(ok->acceptsInput());
  again->hide();
  EXPECT_TRUE(ok->acceptsInput());
  again->destroy();
  owner->destroy();
  EXPECT_TRUE(Window::windowsOf(rt::currentTask()).empty());
}

// Two modal windows over one owner: the owner comes back only when the last one goes, in
// whichever order they close or hide.
TEST(WindowModal, TwoModalWindowsOverOneOwner) {
  test::app();
  auto owner = Window::createDialog("Alsó", {100, 100}, {400, 300});
  auto ok = makeControl<PushButton>(*owner, {10, 10}, {80, 24});
  owner->show();
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst);
    auto a = Window::createDialog("Első", {150, 150}, {200, 100}, owner);
    auto b = Window::createDialog("Második", {170, 170}, {200, 100}, owner);
    a->setModal(true);
    b->setModal(true);
    a->show();
    b->show();
    EXPECT_FALSE(ok->acceptsInput());
    auto& early = firstGoesFirst ? a : b;
    auto& late = firstGoesFirst ? b : a;
    early->destroy();
    EXPECT_FALSE(ok->acceptsInput());
    late->hide();
    EXPECT_TRUE(ok->acceptsInput());
    late->show();
    EXPECT_FALSE(ok->acceptsInput());
    late->destroy();
    EXPECT_TRUE(ok->acceptsInput());
  }
  owner->destroy();
}

TEST(WindowModal, CloseBoxPostsTheCloseEventInsteadOfClosing) {
  test::app();
  auto w = Window::createDialog("Bezár", {100, 100}, {200, 100});
  w->show();
  clearEvents();
  EXPECT_FALSE(w->widget()->close());  // refused: the owner's loop decides
  EXPECT_TRUE(w->isVisible());
  Event e = nextEvent(100);
  EXPECT_EQ(e.code, ev::Close);
  EXPECT_EQ(e.target, w);
  w->destroy();
}

TEST(WindowGeometry, ControlsSitFromTheLowerLeftAndFollowResizes) {
  test::app();
  auto w = Window::createDialog("Méret", {0, 0}, {300, 200});
  auto b = makeControl<PushButton>(*w, {10, 20}, {80, 30});
  EXPECT_EQ(b->widget()->geometry(), QRect(10, 150, 80, 30));
  w->setSize({300, 260});
  EXPECT_EQ(b->widget()->geometry(), QRect(10, 210, 80, 30));  // stays 20 px above the bottom
  b->setPos({40, 0});
  EXPECT_EQ(b->widget()->geometry(), QRect(40, 230, 80, 30));
  // Windows are placed on the desktop the same way.
  Size d = Window::desktopSize();
  EXPECT_EQ(w->widget()->geometry().bottom() + 1, static_cast<int>(d.height));
  w->destroy();
}

// A form marks the first character of every field it fills; only the focused field shows it.
TEST(ControlEntryField, MarkingShowsOnlyWithTheFocus) {
  test::app();
  auto w = Window::createDialog("Mezők", {0, 0}, {300, 120});
  auto first = makeControl<EntryField>(*w, {10, 10}, {200, 24});
  auto second = makeControl<EntryField>(*w, {10, 50}, {200, 24});
  w->show();
  w->widget()->activateWindow();
  QApplication::setActiveWindow(w->widget());
  ASSERT_TRUE(first->setFocus());
  ASSERT_TRUE(test::pumpUntil([&] { return first->hasFocus(); }, 2000));
  for (auto& f : {first, second}) {
    f->setText("Budapest");
    f->setMarked(1, 2);
    EXPECT_EQ(f->marked(), (std::pair<int, int>{1, 2}));
  }
  auto shown = [](const std::shared_ptr<EntryField>& f) { return static_cast<QLineEdit*>(f->widget()); };
  EXPECT_EQ(shown(first)->selectedText().toStdString(), "B");
  EXPECT_FALSE(shown(second)->hasSelectedText());
  ASSERT_TRUE(second->setFocus());
  ASSERT_TRUE(test::pumpUntil([&] { return second->hasFocus(); }, 2000));
  EXPECT_EQ(shown(second)->selectedText().toStdString(), "B");
  EXPECT_EQ(second->marked(), (std::pair<int, int>{1, 2}));
  w->destroy();
}

TEST(ControlEntryField, CaretSelectionOverwriteUndoAndReadOnly) {
  test::app();
  auto w = Window::createDialog("Mező", {0, 0}, {300, 100});
  auto f = makeControl<EntryField>(*w, {10, 10}, {200, 24});
  f->setBufferLength(6);
  f->setText("abcdef");
  f->setCaret(3);
  EXPECT_EQ(f->caret(), 3);
  f->setInsertMode(false);
  f->keyboard('X');  // overwrites "c"
  EXPECT_EQ(f->text(), "abXdef");
  EXPECT_EQ(f->caret(), 4);
  f->keyboard(key::Ins);  // back to insert: the buffer is full, nothing more fits
  EXPECT_TRUE(f->insertMode());
  f->keyboard('Y');
  EXPECT_EQ(f->text(), "abXdef");
  f->setMarked(1, 3);
  EXPECT_EQ(f->marked(), (std::pair<int, int>{1, 3}));
  f->keyboard('Z');  // replaces the marked "ab"
  EXPECT_EQ(f->text(), "ZXdef");
  EXPECT_TRUE(f->changed());
  EXPECT_TRUE(f->undo());
  EXPECT_EQ(f->text(), "abXdef");

  f->setReadOnly(true);
  EXPECT_FALSE(f->keyboard('Q'));
  EXPECT_EQ(f->text(), "abXdef");
  QPalette p = f->widget()->palette();
  EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), QApplication::palette().color(QPalette::Disabled, QPalette::Text));

  // Data link: a get/set block, run with the owner task current.
  std::string stored = "tárolt";
  rt::Task* ranIn = nullptr;
  f->dataLink = rt::Value(rt::CodeBlock::fromFunction([&](rt::Args a) -> rt::Value {
    ranIn = &rt::currentTask();
    if (a.count() >= 1) stored = a[1].asString();
    return rt::Value(stored);
  }));
  EXPECT_TRUE(f->getData());
  EXPECT_EQ(f->text(), "tárolt");
  f->setReadOnly(false);
  f->setText("új");
  EXPECT_TRUE(f->setData());
  EXPECT_EQ(stored, "új");
  EXPECT_EQ(ranIn, f->ownerTask());
  w->destroy();
}

TEST(ControlTabPages, MaximisingOnePageMinimisesTheOthers) {
  test::app();
  auto w = Window::createDialog("Lapok", {0, 0}, {400, 300});
  auto p1 = makeControl<TabPage>(*w, {5, 5}, {390, 290});
  p1->setCaption("~Alap");
  p1->setTabPlace(0, 25);
  auto p2 = makeControl<TabPage>(*w, {5, 5}, {390, 290});
  p2->setCaption("~Egyéb");
  p2->setOffsets(25, 50);
  auto onPage2 = makeControl<Static>(*p2, {10, 10}, {100, 20});
  onPage2->setCaption("második");
  w->show();
  p1->maximize();
  EXPECT_TRUE(p1->isMaximized());
  EXPECT_FALSE(p2->isMaximized());
  EXPECT_FALSE(onPage2->isVisible());
  // A click on the second tab reaches the queue as its activation; handling it switches.
  clearEvents();
  static_cast<QAbstractButton*>(p2->tabWidget())->click();
  Event e = nextEvent(100);
  EXPECT_EQ(e.code, ev::Activate);
  EXPECT_EQ(e.target, p2);
  dispatchEvent(e);
  EXPECT_TRUE(p2->isMaximized());
  EXPECT_FALSE(p1->isMaximized());
  EXPECT_TRUE(onPage2->isVisible());
  // The tabs lie side by side: the second one starts where the first ends.
  QRect t1 = p1->tabWidget()->geometry().translated(p1->widget()->pos());
  QRect t2 = p2->tabWidget()->geometry().translated(p2->widget()->pos());
  EXPECT_EQ(t1.y(), t2.y());
  EXPECT_NEAR(t2.x(), 5 + 390 * 0.25, 1);
  EXPECT_NEAR(t2.width(), 390 * 0.25, 1);
  w->destroy();
}

// A message-box-like window: buttons whose "~" letters answer, Enter on a button, Esc.
std::string askBox(const std::string& captions) {
  auto box = Window::createDialog("Kérdés", {200, 200}, {300, 100}, Window::topWindowOf(rt::currentTask()));
  box->setModal(true);
  std::string answer = " ";
  std::vector<std::shared_ptr<PushButton>> buttons;
  double x = 10;
  QString all = QString::fromStdString(captions);
  for (const QString& cap : all.split('/')) {
    auto b = makeControl<PushButton>(*box, {x, 10}, {80, 24});
    b->setCaption(cap.contains('~') ? cap.toStdString() : "~" + cap.toStdString());
    b->activateBlock = rt::Value(rt::CodeBlock::fromFunction([&answer, b = b.get()](rt::Args) {
      answer = b->letter();
      return rt::Value();
    }));
    buttons.push_back(b);
    x += 90;
  }
  box->show();
  buttons.front()->setFocus();
  while (answer == " ") {
    Event e = nextEvent();
    if (e.code == ev::Close) break;
    if (e.code == ev::Keyboard) {
      int k = static_cast<int>(e.mp1.asInt());
      if (k == key::Esc) break;
      if (auto b = buttonByLetter(*box, QString(QChar(k)).toStdString())) {
        answer = b->letter();
        break;
      }
    }
    dispatchEvent(e);
  }
  box->destroy();
  return answer;
}

TEST(DriverAnswers, MessageBoxLikeWindowAnsweredByLetter) {
  test::app();
  struct Case {
    std::string captions;
    std::string letter;  // what the driver answers
    std::string expected;
  };
  const Case cases[] = {
      {"Igen/Nem", "n", "N"},
      {"Igen/Nem", "I", "I"},
      {"Kilép/Megnézi/~Feldolgozza", "f", "F"},
      {"OK", "o", "O"},
  };
  for (const auto& c : cases) {
    std::string got = "?";
    std::shared_ptr<Window> below;
    auto t = test::startThread([&] {
      below = Window::createDialog("Alatta", {100, 100}, {400, 300});
      makeControl<PushButton>(*below, {10, 10}, {80, 24})->setCaption("Alsó");
      below->show();
      got = askBox(c.captions);
    });
    ASSERT_TRUE(test::waitWindow(*t, "Kérdés")) << c.captions;
    EXPECT_FALSE(below->drawingArea().isEnabled());
    auto box = Window::topWindowOf(*t->task());
    EXPECT_EQ(box->title(), "Kérdés");
    ASSERT_TRUE(test::answer(*t, c.letter));
    ASSERT_TRUE(test::waitThreadEnd(*t));
    EXPECT_EQ(got, c.expected) << c.captions;
  }
  // Enter on the focused button answers with its letter.
  {
    std::string got = "?";
    auto t = test::startThread([&] { got = askBox("Igen/Nem"); });
    ASSERT_TRUE(test::waitWindow(*t, "Kérdés"));
    auto box = Window::topWindowOf(*t->task());
    test::sendKey(test::findControl(*box, "Nem"), key::Enter);
    ASSERT_TRUE(test::waitThreadEnd(*t));
    EXPECT_EQ(got, "N");
  }
  // Esc leaves without an answer; a typed letter answers as well.
  std::string got = "?";
  auto t = test::startThread([&] { got = askBox("Igen/Nem"); });
  ASSERT_TRUE(test::waitWindow(*t, "Kérdés"));
  test::sendKey(*t, key::Esc);
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(got, " ");
  t = test::startThread([&] { got = askBox("Igen/Nem"); });
  ASSERT_TRUE(test::waitWindow(*t, "Kérdés"));
  test::sendKey(*t, 'i');
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(got, "I");
}

// One dialog holding each kind of control; checked through the driver, saved as PNGs.
TEST(ControlGallery, EveryKindRendersAndReadsBack) {
  test::app();
  auto w = Window::createDialog("Vezérlők", {50, 50}, {640, 420});
  w->setFontCompoundName("9.Arial");
  auto& area = w->drawingArea();
  auto title = makeControl<Static>(area, {10, 380}, {300, 24});
  title->setCaption("Számla adatai");
  title->setFontCompoundName("12.Times New Roman CE Bold");
  auto group = makeControl<Static>(area, {10, 200}, {300, 170}, StaticType::GroupBox);
  group->setCaption("Vevő");
  auto label = makeControl<Static>(area, {20, 320}, {80, 22});
  label->setCaption("Név:");
  label->setAlignment(align::Right | align::VCentre);
  auto name = makeControl<EntryField>(area, {105, 320}, {190, 22});
  name->setText("Kovács Árpád");
  auto ro = makeControl<EntryField>(area, {105, 290}, {190, 22});
  ro->setText("csak olvasható");
  ro->setReadOnly(true);
  auto chk = makeControl<CheckBox>(area, {20, 260}, {200, 22});
  chk->setCaption("~Készpénzes");
  chk->setChecked(true);
  auto r1 = makeControl<RadioButton>(area, {20, 235}, {120, 22});
  r1->setCaption("Belföldi");
  auto r2 = makeControl<RadioButton>(area, {150, 235}, {120, 22});
  r2->setCaption("Külföldi");
  r2->setChecked(true);
  auto spin = makeControl<SpinButton>(area, {20, 205}, {80, 24});
  spin->setNumLimits(1, 99);
  spin->setNumber(12);
  auto combo = makeControl<ComboBox>(area, {330, 380}, {150, 24});
  for (auto s : {"HUF", "EUR", "USD"}) combo->addItem(s);
  combo->select(2);
  auto list = makeControl<ListBox>(area, {330, 250}, {150, 120});
  for (auto s : {"alma", "körte", "szilva"}) list->addItem(s);
  list->select(2);
  list->setItemHeight(20);
  list->setDrawFunction([](PresSpace& ps, int item, Size sz, bool sel) {
    ps.setColor(sel ? QColor(Qt::white) : QColor(Qt::darkBlue));
    ps.string({4, sz.height / 4}, std::to_string(item) + ". tétel");
  });
  auto memo = makeControl<MultiLineEdit>(area, {490, 250}, {140, 150});
  memo->setText("Első sor\nMásodik sor");
  auto frame = makeControl<Static>(area, {330, 200}, {150, 40}, StaticType::Frame);
  frame->setFrameStyle(FrameStyle::Recessed);
  QImage img(32, 32, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  for (int i = 0; i < 32; ++i) img.setPixelColor(i, i, Qt::darkGreen);
  auto bmp = makeControl<Static>(area, {490, 200}, {40, 40}, StaticType::Bitmap);
  bmp->setBitmap(img, rgbFromColor(QColor(255, 0, 255)));
  auto ok = makeControl<PushButton>(area, {10, 60}, {100, 28});
  ok->setCaption("~Rendben");
  auto pic = makeControl<PushButton>(area, {120, 60}, {40, 28});
  pic->setCaption("Kép");
  pic->setBitmap(img, rgbFromColor(QColor(255, 0, 255)));
  pic->setPointerFocus(false);
  auto off = makeControl<PushButton>(area, {170, 60}, {100, 28});
  off->setCaption("~Mégsem");
  off->disable();
  auto tab1 = makeControl<TabPage>(area, {330, 40}, {300, 150});
  tab1->setCaption("~Szállítás");
  tab1->setTabPlace(0, 30);
  auto tab2 = makeControl<TabPage>(area, {330, 40}, {300, 150});
  tab2->setCaption("~Fizetés");
  tab2->setTabPlace(30, 30);
  auto onTab1 = makeControl<Static>(*tab1, {10, 70}, {200, 22});
  onTab1->setCaption("Szállítási cím");
  makeControl<EntryField>(*tab1, {10, 40}, {200, 22})->setText("Budapest");
  makeControl<Static>(*tab2, {10, 70}, {200, 22})->setCaption("Fizetési mód");
  tab1->maximize();
  auto status = makeControl<StatusBar>(area, {0, 0}, {640, 24});
  status->setPanelCaption(1, "Kész");
  status->addPanel("F1 = Súgó", 120);
  ok->setTooltipText("Jóváhagyás");
  w->show();

  auto buttons = test::controls(*w, ControlKind::PushButton);
  EXPECT_EQ(buttons.size(), 3u);
  EXPECT_EQ(test::findControl(*w, "Rendben"), ok);
  EXPECT_EQ(test::findControl(*w, "Név:", ControlKind::Static), label);
  EXPECT_EQ(ok->className(), "XbpPushButton");
  EXPECT_EQ(static_cast<PushButton&>(*ok).letter(), "R");
  EXPECT_TRUE(pic->hasBitmap());
  EXPECT_EQ(pic->widget()->focusPolicy(), Qt::TabFocus);
  EXPECT_FALSE(off->isEnabled());
  EXPECT_EQ(test::textOf(*name), "Kovács Árpád");
  EXPECT_EQ(test::textOf(*combo), "EUR");
  EXPECT_EQ(test::textOf(*list), "körte");
  auto* view = static_cast<QListWidget*>(list->widget());
  EXPECT_EQ(view->visualItemRect(view->item(1)).height(), 20);
  EXPECT_EQ(view->visualItemRect(view->item(2)).top(), 40);
  EXPECT_EQ(test::textOf(*spin), "12");
  EXPECT_TRUE(chk->value().asLogical());
  EXPECT_FALSE(r1->checked());
  EXPECT_EQ(status->panelCount(), 2);
  EXPECT_EQ(status->panelCaption(2), "F1 = Súgó");
  auto shown = test::texts(*w);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Számla adatai"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Első sor\nMásodik sor"), shown.end());
  EXPECT_EQ(ok->tooltipText(), "Jóváhagyás");
  EXPECT_TRUE(onTab1->isVisible());
  EXPECT_EQ(test::findControl(*w, "Fizetés", ControlKind::TabPage), tab2);

  // The dialog renders: its picture holds the dark-green diagonal of the bitmap static.
  QImage shot = w->widget()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  QRect br = bmp->widget()->geometry();
  QPoint c = br.center();
  EXPECT_EQ(shot.pixelColor(c.x(), c.y()), QColor(Qt::darkGreen));
  EXPECT_NE(shot.pixelColor(br.left() + 35, br.top() + 3), QColor(255, 0, 255));  // transparent

  std::string dir = test::pngDir();
  if (!dir.empty()) {
    QDir().mkpath(QString::fromStdString(dir));
    EXPECT_TRUE(test::savePng(*w, dir + "/gallery.png"));
    for (auto& ctl : test::controls(*w))
      EXPECT_TRUE(test::savePng(*ctl, dir + "/gallery_" + ctl->className() + "_" +
                                          std::to_string(reinterpret_cast<uintptr_t>(ctl.get()) % 100000) + ".png"));
  }

  // A character-cell window beside it.
  auto crt = CrtWindow::create("Karakteres", {0, 0}, 5, 20);
  crt->setColor("W+/B");
  crt->clear();
  crt->sayAt(1, 2, "Árlista", "GR+/B");
  crt->sayAt(4, 15, "túl hosszú szöveg");
  EXPECT_EQ(crt->rowText(1), "  Árlista           ");
  EXPECT_EQ(crt->rowText(4), std::string(15, ' ') + "túl h");
  EXPECT_EQ(crt->className(), "XbpCrt");
  crt->show();
  if (!dir.empty()) {
    EXPECT_TRUE(test::savePng(*crt, dir + "/crt.png"));
  }
  crt->destroy();
  auto all = test::controls(*w);
  EXPECT_GT(all.size(), 20u);
  w->destroy();
  // Every control went with its window, nested ones (tab page children) included.
  for (auto& c : all) EXPECT_TRUE(c->destroyed()) << c->className();
  EXPECT_TRUE(test::controls(*w).empty());
}

TEST(ControlClipboardAndDialogs, ClipboardTextAndFileDialogWaitedByOurLoop) {
  test::app();
  setClipboardText("vágólap ő");
  EXPECT_EQ(clipboardText(), "vágólap ő");

  // The file dialog is waited on by our own loop; cancelling it gives nothing.
  std::optional<std::string> picked = std::string("unset");
  auto t = test::startThread([&] { picked = fileDialog({"Megnyitás", QDir::tempPath().toStdString(), {}, {}, false}); });
  ASSERT_TRUE(test::pumpUntil([] { return activeStandardDialog() != nullptr; }));
  EXPECT_TRUE(t->running());
  static_cast<QDialog*>(activeStandardDialog())->reject();
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_FALSE(picked.has_value());

  // The font dialog answers a compound name; accepted unchanged it gives the face it showed.
  std::optional<std::string> font;
  t = test::startThread([&] { font = fontDialog("12.Arial Bold"); });
  ASSERT_TRUE(test::pumpUntil([] { return activeStandardDialog() != nullptr; }));
  static_cast<QDialog*>(activeStandardDialog())->accept();
  ASSERT_TRUE(test::waitThreadEnd(*t));
  ASSERT_TRUE(font.has_value());
  FontSpec f = parseFontName(*font);
  EXPECT_EQ(f.pointSize, 12);
  EXPECT_TRUE(f.bold);
  EXPECT_EQ(f.face, "Liberation Sans");
}

// A standard dialog waits in a fiber while another task destroys the window it belongs to:
// the dialog goes with the window and the call answers "cancelled".
TEST(ControlClipboardAndDialogs, DialogWhoseOwnerIsDestroyedMeanwhileIsCancelled) {
  test::app();
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(Window*)> show;
  };
  const Case cases[] = {
      {"file", [](Window* w) { return fileDialog({"Megnyitás", QDir::tempPath().toStdString(), {}, {}, false}, w); }},
      {"font", [](Window* w) { return fontDialog("10.Arial", w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = Window::createDialog("Tulajdonos", {100, 100}, {300, 200});
    owner->show();
    std::optional<std::string> got = std::string("unset");
    auto t = test::startThread([&] { got = c.show(owner.get()); });
    ASSERT_TRUE(test::pumpUntil([] { return activeStandardDialog() != nullptr; }));
    owner->destroy();
    ASSERT_TRUE(test::waitThreadEnd(*t));
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(activeStandardDialog(), nullptr);
  }
}

// An owner-drawn list box belongs to a function thread: its draw block runs in that thread's
// fiber, never under the painter of the GUI thread; painting then shows what it drew.
TEST(ControlListBox, DrawBlockRunsInTheOwnersFiber) {
  test::app();
  int number = 0;
  int calls = 0;
  std::vector<int> outside;  // items drawn outside the owner's fiber
  std::shared_ptr<ListBox> list;
  std::shared_ptr<Window> w;
  bool ready = false, done = false;
  auto t = test::startThread([&] {
    number = threadNumber();
    w = Window::createDialog("Lista", {100, 100}, {200, 150});
    list = makeControl<ListBox>(*w, {0, 0}, {200, 150});
    for (auto s : {"alma", "körte"}) list->addItem(s);
    list->setItemHeight(20);
    list->setDrawBlock(rt::Value(rt::CodeBlock::fromFunction([&](rt::Args a) {
      ++calls;
      if (!inFiber() || threadNumber() != number) outside.push_back(static_cast<int>(a[1].asInt()));
      sleep(1);  // a wait inside, as a lock retry makes
      PresSpace* ps = ListBox::currentPresSpace();
      ps->setColor(QColor(0, 160, 0));
      ps->box({0, 0}, {a[2].asArray()->at(3).asNumber(), a[2].asArray()->at(4).asNumber()}, FillMode::Fill);
      return rt::Value();
    })));
    w->show();
    ready = true;
    while (!done) dispatchEvent(nextEvent(50));
    w->destroy();
  });
  ASSERT_TRUE(test::pumpUntil([&] { return ready; }));
  auto* view = static_cast<QListWidget*>(list->widget());
  QPoint inItem = view->visualItemRect(view->item(0)).center();
  view->viewport()->repaint();
  ASSERT_TRUE(test::pumpUntil([&] { return calls >= 2; }));
  ASSERT_TRUE(test::pumpUntil([&] { return view->viewport()->grab().toImage().pixelColor(inItem) == QColor(0, 160, 0); }));
  EXPECT_TRUE(outside.empty());
  // Once every item is drawn as it is shown, painting again shows the pictures without
  // running the block.
  int before = -1;
  while (before != calls) {
    before = calls;
    test::pump(100);
  }
  view->viewport()->repaint();
  test::pump(50);
  EXPECT_EQ(calls, before);
  done = true;
  ASSERT_TRUE(test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "");
}

TEST(ControlStatics, TypeNumbersGiveTheKindAndTheLook) {
  test::app();
  auto w = Window::createDialog("Statikus", {0, 0}, {200, 200});
  struct Case {
    int number;
    StaticType type;
    FrameStyle frame;
  };
  const Case cases[] = {
      {1, StaticType::Text, FrameStyle::Plain},      {2, StaticType::GroupBox, FrameStyle::Plain},
      {5, StaticType::Bitmap, FrameStyle::Plain},    {6, StaticType::Box, FrameStyle::Filled},
      {12, StaticType::Box, FrameStyle::Raised},     {13, StaticType::Box, FrameStyle::Recessed},
      {14, StaticType::Frame, FrameStyle::Raised},   {15, StaticType::Frame, FrameStyle::Recessed},
      {17, StaticType::Line, FrameStyle::Recessed},
  };
  for (const auto& c : cases) {
    auto s = makeControl<Static>(*w, {0, 0}, {50, 20}, c.number);
    EXPECT_EQ(s->type(), c.type) << c.number;
    EXPECT_EQ(s->frameStyle(), c.frame) << c.number;
    EXPECT_EQ(s->getMember("type").asInt(), c.number);
  }
  // A status line: a recessed box with a centred text inside, coloured by number.
  auto frame = makeControl<Static>(*w, {0, 0}, {200, 22}, 13);
  auto text = makeControl<Static>(*frame, {1, 1}, {198, 20});
  text->setAlignment(align::Centre | align::VCentre);  // the system's options 5
  text->setCaption("Kész");
  text->setColorFG(colour::Blue);
  EXPECT_EQ(text->widget()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  text->setColorFG(colour::Default);
  EXPECT_EQ(text->widget()->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
  auto b = makeControl<PushButton>(*w, {10, 100}, {10, 10});
  b->setCaption(" Nagyon hosszú felirat ");
  b->autoSize();
  EXPECT_GT(b->size().width, 100);
  EXPECT_EQ(b->position(), (Point{10, 100}));
  w->destroy();
}

TEST(ControlPushButtons, CaptionsOfTextNumberOrBitmapObject) {
  test::app();
  auto w = Window::createDialog("Gombok", {0, 0}, {200, 100});
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  registerBitmap(911, red);
  auto normal = std::make_shared<Bitmap>(red);
  auto dimmed = std::make_shared<Bitmap>(red.convertToFormat(QImage::Format_Grayscale8));
  auto b = makeControl<PushButton>(*w, {0, 0}, {40, 30});

  b->setCaptionValue(rt::Value(rt::ObjectPtr(normal)));
  EXPECT_TRUE(b->hasBitmap());
  // The caption reads back as the very object given (the system compares by identity).
  EXPECT_EQ(b->getMember("caption").asObject(), normal);
  b->setMember("caption", rt::Value(rt::ObjectPtr(dimmed)));
  EXPECT_EQ(b->captionValue().asObject(), dimmed);

  b->setCaptionValue(rt::Value(911));
  EXPECT_TRUE(b->hasBitmap());
  EXPECT_EQ(b->captionValue().asInt(), 911);

  b->setCaptionValue(rt::Value("~Mentés"));
  EXPECT_FALSE(b->hasBitmap());
  EXPECT_EQ(b->captionValue().asString(), "~Mentés");
  EXPECT_EQ(static_cast<QPushButton*>(b->widget())->text().toStdString(), "&Mentés");
  EXPECT_EQ(b->letter(), "M");

  // Letters: case-insensitive, disabled buttons do not answer, buttons on pages do.
  auto page = makeControl<TabPage>(*w, {50, 0}, {150, 100});
  auto onPage = makeControl<PushButton>(*page, {5, 5}, {60, 24});
  onPage->setCaption("~Törlés");
  EXPECT_EQ(buttonByLetter(*w, "m"), b);
  EXPECT_EQ(buttonByLetter(*w, "ö"), nullptr);
  EXPECT_EQ(buttonByLetter(*w, "t"), onPage);
  b->disable();
  EXPECT_EQ(buttonByLetter(*w, "M"), nullptr);
  EXPECT_EQ(buttonByLetter(*w, ""), nullptr);

  auto fromRes = Bitmap::fromResource(911);
  EXPECT_EQ(fromRes->image().size(), QSize(8, 8));
  fromRes->callMethod("destroy", rt::Args{});
  EXPECT_TRUE(fromRes->image().isNull());
  w->destroy();
}

TEST(WindowMetrics, SystemMetricsAgreeWithTheScreen) {
  test::app();
  Size d = Window::desktopSize();
  EXPECT_EQ(systemMetric(0), static_cast<int>(d.width));
  EXPECT_EQ(systemMetric(1), static_cast<int>(d.height));
  // The frame of a dialog: the maximised size less the full-screen client size.
  int frameHeight = systemMetric(62) - systemMetric(17);
  int frameWidth = systemMetric(61) - systemMetric(16);
  EXPECT_GT(frameHeight, systemMetric(4));  // caption and frame
  EXPECT_EQ(frameWidth, 2 * systemMetric(32));
  for (int i : {4, 5, 6, 15, 32, 33, 54, 55}) EXPECT_GT(systemMetric(i), 0) << i;
  EXPECT_EQ(systemMetric(999), 0);
}

TEST(ControlPointers, SystemPointerShapes) {
  test::app();
  auto w = Window::createDialog("Mutató", {0, 0}, {100, 100});
  struct Case {
    int pointer;
    Qt::CursorShape shape;
  };
  for (auto c : {Case{1, Qt::ArrowCursor}, Case{3, Qt::WaitCursor}, Case{2, Qt::IBeamCursor}, Case{99, Qt::ArrowCursor}}) {
    w->drawingArea().setPointer(c.pointer);
    EXPECT_EQ(w->drawingArea().widget()->cursor().shape(), c.shape) << c.pointer;
  }
  EXPECT_EQ(w->drawingArea().pointer(), 99);
  w->destroy();
}

}  // namespace
}  // namespace vab::gui
