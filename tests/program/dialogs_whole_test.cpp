// Dialogs as the program shows them, with its root window, window stack, status line and fonts:
// a radio settings box and the rights editor show every caption whole, and no button lies over
// another control. Pictures go to VAB_GUI_PNG_DIR.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/menu/mainbar.h"
#include "app/menu/menurights.h"
#include "app/screen/rootwin.h"
#include "platform/gui/browse.h"
#include "platform/gui/menu.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace gt = gui::test;
using rt::Value;

class DialogsWhole : public ::testing::Test {
 protected:
  void SetUp() override {
    gt::app();
    dir_ = testing::startInNewDataDir("vab-dialogs-whole");
    rt::publics::set("cZTFont", Value("8.Arial"));
    // Other test programs run beside this one: the root window does not ask whether to start
    // a second copy (the registry guard puts the check back).
    rt::registerFunction("ISAPPRUNNING", [](rt::Args) { return Value(false); }, 0, 3);
    ROOTDIALOGGEN(Value(905), Value("VAB"));
    ASSERT_TRUE(ROOTWINDOW());
    ASSERT_TRUE(rt::publics::exists("oMainStatus"));
  }
  void TearDown() override {
    if (thread_ && thread_->running()) {
      gt::sendKey(*thread_, gui::key::Esc);
      gt::waitThreadEnd(*thread_);
    }
    thread_.reset();
    if (auto root = ROOTWINDOW()) root->destroy();
    ROOTWINDOW(nullptr);
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  void start(std::function<void()> fn) {
    thread_ = std::make_shared<THREAD_R>();
    thread_->start(std::move(fn));
  }
  // Every caption of the window whole, every column heading of its browses whole, and no button
  // over another control beside it.
  static void expectWhole(gui::Window& w) {
    for (const auto& c : gt::controls(w)) {
      if (!c->isVisible()) continue;
      EXPECT_EQ(gt::captionCut(*c), "");
      if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c)) {
        EXPECT_EQ(gt::headingsCut(g->browse()), "");
      }
      const auto kind = c->kind();
      if (kind != gui::ControlKind::PushButton && kind != gui::ControlKind::RadioButton) continue;
      const QRect mine = c->widget()->geometry();
      for (QObject* o : c->widget()->parentWidget()->children()) {
        auto* other = qobject_cast<QWidget*>(o);
        if (!other || other == c->widget() || !other->isVisible()) continue;
        EXPECT_FALSE(mine.intersects(other->geometry()))
            << gt::textOf(*c) << " lies over a " << other->metaObject()->className();
      }
    }
  }
  static void png(gui::Control& c, const std::string& name) {
    if (!gt::pngDir().empty()) gt::savePng(c, gt::pngDir() + "/" + name + ".png");
  }

  fs::path dir_;
  std::shared_ptr<THREAD_R> thread_;
};

// The line spacing of lists: radio buttons, the info button and the status line.
TEST_F(DialogsWhole, ARadioSettingsBox) {
  start([] { rt::callFunction("SORVALT"); });
  auto w = gt::waitWindow(*thread_, "Sorsűrűség");
  ASSERT_TRUE(w);
  ASSERT_EQ(gt::controls(*w, gui::ControlKind::RadioButton).size(), 3u);
  ASSERT_TRUE(gt::findControl(*w, " i ", gui::ControlKind::PushButton));
  expectWhole(*w);
  png(*w, "radio-settings-box-hu");
  gt::sendKey(*thread_, gui::key::Esc);
  EXPECT_TRUE(gt::waitThreadEnd(*thread_));
  EXPECT_EQ(thread_->lastError(), "");
}

// The rights editor: the menu's rows with their level column, the picker's key buttons.
TEST_F(DialogsWhole, TheRightsEditor) {
  rt::publics::set("nIllKulcs", Value(9));
  // The menus as the program builds them: the menu table gets its rows.
  Value quick;
  CREATEMENUSYSTEM(gui::MenuBar::of(*ROOTWINDOW()), quick);
  start([] { MENUIEDIT(); });
  auto w = gt::waitWindow(*thread_, "Illetékesség módosítása");
  ASSERT_TRUE(w);
  std::shared_ptr<gui::BrowseControl> grid;
  for (const auto& c : gt::controls(*w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c); g && g->isVisible()) grid = g;
  ASSERT_TRUE(grid);
  grid->browse().stabilize();
  EXPECT_GT(grid->browse().filledRows(), 0);
  // The caption, the workstation's mark and the level.
  ASSERT_EQ(grid->browse().colCount(), 3);
  EXPECT_EQ(std::string(rt::rtrim(grid->browse().headingText(1))), "Menü");
  EXPECT_EQ(std::string(rt::rtrim(grid->browse().headingText(3))), "Szint");
  expectWhole(*w);
  png(*w, "rights-editor-hu");
  gt::sendKey(grid, gui::key::Esc);
  // Then the question whether personal menus follow: no.
  ASSERT_TRUE(gt::pumpUntil([&] {
    auto top = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return !thread_->running() || (top && top != w && top->isVisible());
  }));
  if (thread_->running()) {
    ASSERT_TRUE(gt::waitReading(*thread_));
    gt::answer(*thread_, "N");
  }
  EXPECT_TRUE(gt::waitThreadEnd(*thread_));
  EXPECT_EQ(thread_->lastError(), "");
}

}  // namespace
}  // namespace vab
