#include "platform/print/preview_control.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "print_test_util.h"

namespace vab::print {
namespace {

namespace gt = gui::test;
namespace key = gui::key;

RecordedDocument pages(int n) {
  auto job = openPreviewJob({});
  for (int p = 1; p <= n; ++p) {
    if (p > 1) job->newPage();
    job->setFont("12.Courier New CE");
    job->text(200, 300, QStringLiteral("Szállítólevél %1").arg(p));
  }
  job->end();
  return job->document();
}

// The end point's shape: a dialog holding the preview, and a loop that takes the task's events
// and hands them to their targets until the close event arrives.
struct PreviewRun {
  std::shared_ptr<gui::Window> dialog;
  std::shared_ptr<PreviewControl> control;
  int events = 0;
  bool closed = false;

  void run(int n) {
    const QSize root(900, 650);
    dialog = gui::Window::createDialog("Nyomtatás megtekintése", {6, 5}, {888, 640});
    gui::Size area = dialog->drawingArea().size();
    control = gui::makeControl<PreviewControl>(dialog->drawingArea(), {0, 0}, area, pages(n), 1, root);
    dialog->show();
    for (;;) {
      gui::Event e = gui::nextEvent();
      ++events;
      if (e.code == gui::ev::Close) break;
      gui::dispatchEvent(e);
    }
    closed = true;
    dialog->destroy();
  }
};

TEST(PreviewControlTest, DrivenThroughTheTaskQueue) {
  gt::app();
  PreviewRun r;
  auto t = gt::startThread([&] { r.run(4); });
  ASSERT_TRUE(gt::waitWindow(*t, "megtekintése"));
  ASSERT_TRUE(r.control);
  auto& pv = r.control->preview();
  EXPECT_EQ(r.control->className(), "Preview");

  gt::sendKey(r.control, key::PgDn);
  ASSERT_TRUE(gt::pumpUntil([&] { return pv.currentPage() == 2; }));
  gt::sendKey(r.control, key::ctrl(key::PgDn));
  ASSERT_TRUE(gt::pumpUntil([&] { return pv.currentPage() == 4; }));
  EXPECT_EQ(pv.pageCounterText(), "4 / 4. lap");
  gt::sendKeys(r.control, "e");  // "~Előző"
  ASSERT_TRUE(gt::pumpUntil([&] { return pv.currentPage() == 3; }));

  if (std::string dir = gt::pngDir(); !dir.empty()) {
    EXPECT_TRUE(gt::savePng(*r.dialog, dir + "/print_preview_dialog.png"));
  }

  // Esc closes the preview, whose close event ends the loop.
  gt::sendKey(r.control, key::Esc);
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_TRUE(r.closed);
  EXPECT_GE(r.events, 4);
}

TEST(PreviewControlTest, CloseButtonEndsTheLoop) {
  gt::app();
  PreviewRun r;
  auto t = gt::startThread([&] { r.run(1); });
  ASSERT_TRUE(gt::waitWindow(*t, "megtekintése"));
  auto& pv = r.control->preview();
  EXPECT_EQ(pv.focusedButton(), PreviewWindow::PrintAll);
  pv.button(pv.closeButtonIndex())->click();
  ASSERT_TRUE(gt::waitThreadEnd(*t));
  EXPECT_TRUE(r.closed);
}

}  // namespace
}  // namespace vab::print
