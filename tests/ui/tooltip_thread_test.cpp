// The tooltip watcher on a fixed clock: rest time, moving within a control, siblings, clicks
// that block, controls without text, popup help off, placement at the desktop's edges, the
// height of a tip of several lines, the line count and the producer hand-over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "ui/tips/tooltip_thread.h"

namespace vab {
namespace {

using rt::Value;
using Btn = std::shared_ptr<gui::PushButton>;

class TooltipThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::publics::clearAll();
    rt::publics::set("lToolTip", true);
    rt::clock::setFixedLocal(2024, 3, 1, 10, 0, 0);
    win_ = gui::Window::createDialog("Ablak", {100, 300}, {400, 200});
    win_->show();
    b1_ = button(10, "Mentés");
    b2_ = button(100, "Kilépés");
    b3_ = button(190, "");
    tip_ = std::make_shared<MagicHelp>();
    tip_->atStart();
  }
  void TearDown() override {
    tip_.reset();
    win_->destroy();
    rt::clock::setFixed(std::nullopt);
    rt::publics::clearAll();
  }
  Btn button(double x, const std::string& text) {
    auto b = gui::makeControl<gui::PushButton>(win_->drawingArea(), {x, 10}, {80, 24});
    b->setTooltipText(text);
    return b;
  }
  // The mouse at a spot of a control, then `ms` later one turn of the watcher.
  void at(const Btn& b, double x, double y) { gui::test::moveMouse(*b, {x, y}); }
  void wait(int ms) {
    rt::clock::advance(std::chrono::milliseconds(ms));
    tip_->poll();
  }
  std::string shown() const { return tip_->tipWindow() && tip_->tipWindow()->isVisible() ? tip_->tipText() : ""; }
  // A click on a control, taken from the queue as a window's loop takes it.
  void click(const Btn& b) {
    b->post(gui::ev::LbDown, Value::array({Value(5), Value(5)}));
    gui::nextEvent(200);
  }

  std::shared_ptr<gui::Window> win_;
  Btn b1_, b2_, b3_;
  std::shared_ptr<MagicHelp> tip_;
};

TEST_F(TooltipThreadTest, TipAfterMoreThanTheRestTime) {
  at(b1_, 5, 5);
  wait(0);
  wait(1000);
  EXPECT_EQ(shown(), "");  // exactly one second is not more than one
  wait(100);
  EXPECT_EQ(shown(), "Mentés");
  EXPECT_TRUE(tip_->lTipIsShown);
}

TEST_F(TooltipThreadTest, MovingWithinAControlRestartsTheRest) {
  at(b1_, 5, 5);
  wait(0);
  wait(800);
  at(b1_, 6, 5);
  wait(0);
  wait(800);
  EXPECT_EQ(shown(), "");
  wait(300);
  EXPECT_EQ(shown(), "Mentés");
}

TEST_F(TooltipThreadTest, SiblingShowsAtOnceAndAClickBlocksUntilAnotherControl) {
  at(b1_, 5, 5);
  wait(0);
  wait(1100);
  ASSERT_EQ(shown(), "Mentés");
  at(b2_, 3, 3);
  wait(100);
  EXPECT_EQ(shown(), "Kilépés");  // no second of rest
  click(b2_);
  wait(100);
  EXPECT_EQ(shown(), "");
  at(b2_, 3, 3);
  wait(100);
  wait(2000);
  EXPECT_EQ(shown(), "");  // blocked after the click
  at(b1_, 7, 7);
  wait(100);
  EXPECT_EQ(shown(), "");  // the click's hiding was long ago: the rest time counts again
  wait(1100);
  EXPECT_EQ(shown(), "Mentés");
}

TEST_F(TooltipThreadTest, ControlWithoutTextEntersTheShownState) {
  at(b3_, 5, 5);
  wait(0);
  wait(1100);
  EXPECT_TRUE(tip_->lTipIsShown);
  EXPECT_EQ(tip_->tipWindow(), nullptr);
  at(b1_, 5, 5);
  wait(100);
  EXPECT_EQ(shown(), "Mentés");
}

TEST_F(TooltipThreadTest, PopupHelpOffShowsOnlyInfoTexts) {
  rt::publics::set("lToolTip", false);
  auto info = button(280, "I:Popup help on/off.");
  at(b1_, 5, 5);
  wait(0);
  wait(1100);
  EXPECT_EQ(shown(), "");
  at(info, 5, 5);
  wait(0);
  wait(1100);
  EXPECT_EQ(shown(), "I:Popup help on/off.");
}

TEST_F(TooltipThreadTest, PausedWatcherLeavesTheStateAlone) {
  at(b1_, 5, 5);
  wait(0);
  tip_->lNemActive = true;
  wait(3000);
  EXPECT_EQ(shown(), "");
  tip_->lNemActive = false;
  wait(100);
  EXPECT_EQ(shown(), "Mentés");
}

TEST_F(TooltipThreadTest, PlacementAtTheDesktopEdgesAndSeveralLines) {
  const gui::Size desk = gui::Window::desktopSize();
  // Three lines reach two line heights (16 before any tip was painted) further down.
  b1_->setTooltipText("egy\r\nkettő\r\nhárom");
  at(b1_, 5, 12);
  wait(0);
  wait(1100);
  ASSERT_NE(tip_->tipWindow(), nullptr);
  const Value abs = CALCABSOLUTEPOSITION(Value::array({Value(5), Value(12)}), b1_.get(), 1, Value());
  EXPECT_EQ(tip_->tipPos().x, abs.asArray()->at(1).asNumber() + 15);
  EXPECT_EQ(tip_->tipPos().y, abs.asArray()->at(2).asNumber() - 20 - 2 * 16);
  const double lh = tip_->nYMeret.numberOr(0);
  ASSERT_GT(lh, 0);
  EXPECT_EQ(tip_->tipSize().height, 3 * lh + 4);

  // Near the right edge: moved 5 pixels inside; below the bottom: y 5.
  auto far = gui::Window::createDialog("Szél", {desk.width - 60, 0}, {60, 60});
  far->show();
  auto edge = gui::makeControl<gui::PushButton>(far->drawingArea(), {0, 0}, {50, 20});
  edge->setTooltipText("Egy hosszabb súgószöveg a jobb szélen");
  gui::test::moveMouse(*edge, {40, 2});
  wait(100);
  wait(1100);
  ASSERT_NE(tip_->tipWindow(), nullptr);
  EXPECT_EQ(tip_->tipPos().x + tip_->tipSize().width, desk.width - 5);
  EXPECT_EQ(tip_->tipPos().y, 5);
  const QRect g = tip_->tipWindow()->geometry();
  EXPECT_EQ(g.bottom() + 1, static_cast<int>(desk.height - 5));
  far->destroy();
}

TEST_F(TooltipThreadTest, LineCountAndProducerHandOver) {
  EXPECT_EQ(TEXTSORDB(""), 1);
  EXPECT_EQ(TEXTSORDB("   "), 1);
  EXPECT_EQ(TEXTSORDB("egy\r\n\r\nkettő"), 2);
  EXPECT_EQ(TEXTSORDB("a|b"), 1);
  EXPECT_EQ(tip_->producerID, 1);
  const int previous = tip_->setThread(7);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(tip_->setThread(), 7);  // without argument: the calling thread (the main one here)
  EXPECT_EQ(tip_->producerID, 1);
  tip_->setThread(previous);
  EXPECT_EQ(tip_->producerID, 1);
}

TEST_F(TooltipThreadTest, WatchesOnlyTheProducer) {
  // Events of the main thread are not looked at while another thread is the producer.
  tip_->setThread(42);
  at(b1_, 5, 5);
  wait(0);
  wait(1100);
  EXPECT_EQ(shown(), "");
  tip_->setThread(1);
  wait(0);
  wait(1100);
  EXPECT_EQ(shown(), "Mentés");
}

TEST_F(TooltipThreadTest, QtShowsNoTooltipOfItsOwn) {
  QWidget* w = b1_->widget();
  QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w, &e);
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST(MagicHelpLabelTest, IdAndSharedLanguage) {
  MagicHelpLabel a(Value(7)), b(Value(9));
  EXPECT_EQ(a.callMethod("getID", {}).numberOr(0), 7);
  Value lang(3);
  b.callMethod("setLanguage", rt::Args(std::span<Value>(&lang, 1)));
  EXPECT_EQ(a.getMember("nLangID").numberOr(0), 3);  // one language for all labels
  MagicHelpLabel::setLanguage(1);
}

}  // namespace
}  // namespace vab
