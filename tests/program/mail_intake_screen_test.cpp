// The mailbox intake on the screen, in a function thread of its own as the menu starts it: the
// wait window stands while the Maildir is read, the count is asked, and "I" opens the review on
// the real browse with the new order in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "smtp_test_server.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

class MailIntakeScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-mailintake-screen");
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    for (const char* n : {"VAB_IMAP_HOST", "VAB_MAILDIR", "VAB_WEBSHOP_SENDERS"}) env_.unset(n);
    const fs::path box = dir_ / "Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(box / sub);
    std::ofstream(box / "new" / "1741165200.M1P1.shop", std::ios::binary)
        << "From: Webshop <shop@webaruhaz.hu>\r\nSubject: Rendelés\r\nDate: Wed, 05 Mar 2025 10:00:00 +0100\r\n\r\nÚj megrendelés\r\n";
    env_.set("VAB_MAILDIR", "Maildir");  // in the data directory
    env_.set("VAB_WEBSHOP_SENDERS", "shop@webaruhaz.hu");
    fs::create_directories(dir_ / "MAILOLV");
    rt::registerFunction("NOPANUZI", [](rt::Args) { return Value(true); }, 0, 0);
    // The webshop parser stands in: it stores the order it reads, not reviewed yet.
    rt::registerFunction("RENDMFELDF1", [this](rt::Args a) {
      parsed = a[1].asArray()->at(1).stringOr("");
      const Value orders = rt::publics::get("rendfej");
      if (!DBSELECT(orders) || !DB_IO(orders, DBIO_APPEND)) return Value(false);
      table::workAreas().currentArea()->fieldPut("RRENDSZAM", Value(4711));
      DB_IO(orders, DBIO_COMMIT);
      DB_IO(orders, DBIO_UNLOCK);
      return Value(true);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(a[5].isNil() ? "" : "I");
    });
  }
  void TearDown() override {
    for (int i = 0; thread_ && thread_->running() && i < 5; ++i) {
      gui::test::sendKey(*thread_, key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  testing::ScopedEnv env_;
  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
  std::vector<std::string> boxes;
  std::string parsed;
};

TEST_F(MailIntakeScreen, OneWebshopMailIsCountedAndReviewedAtOnce) {
  ASSERT_TRUE(rt::isEntryPoint("RENDMAILFELD"));
  thread_ = std::make_shared<THREAD_R>();
  thread_->start([this] {
    rt::setTaskDataDir(dir_.string());
    rt::callFunction("RENDMAILFELD");
  });
  std::shared_ptr<gui::Window> w;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    return w && w->title().find("Felülvizsgálatlan rendelés(ek)") != std::string::npos && w->cargo.isObject();
  })) << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  EXPECT_EQ(parsed, "shop@webaruhaz.hu");
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Feldolgozott rendelések száma: 1 db.|", 0), 0u) << boxes[0];
  auto g = testing::gridOf(*w);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->browse().filledRows(), 1);
  EXPECT_EQ(std::string(rt::alltrim(g->browse().cellText(1, 1))), "4711");
  gui::test::sendKey(*thread_, key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !thread_->running(); })) << "the review does not close";
  EXPECT_TRUE(fs::is_empty(dir_ / "MAILOLV"));
}

}  // namespace
}  // namespace vab
