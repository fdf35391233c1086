// The partner turnover card as the clerk opens it: F4 on partner 1 in the partner picker, "V"
// for the selection by customer, and the card of its invoices in the line browse, the overdue
// unpaid one marked, the totals in the footers. Over a data directory made as
// `vab --create-data` makes it; the real picker, box, card and browse run offscreen.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "db/access/access.h"
#include "master/partners/partner_turnover.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

class TurnoverCardAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    rt::clock::setFixedLocal(2024, 6, 30, 12);
    dir_ = testing::startInNewDataDir("vab-accept-pforg");
    fs::create_directories(dir_ / "WORK");
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    partners::turnover_detail::resetForTests();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    const Value partner = rt::publics::get("partner");
    ASSERT_TRUE(TableDesc::isDescriptor(partner));
    ASSERT_TRUE(DBSELECT(partner));
    ASSERT_TRUE(DB_IO(partner, DBIO_APPEND));
    table::WorkArea* p = table::workAreas().currentArea();
    p->fieldPut("PSZAM", Value(1));
    p->fieldPut("PNEV", Value("Teszt Kft."));
    DB_IO(partner, DBIO_COMMIT);
    DB_IO(partner, DBIO_UNLOCK);
    DB_IO(partner, DBIO_CLOSE);
    // Paid in May, overdue since 20 June, due in July.
    const Value szlafej = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(szlafej));
    struct Inv {
      const char* number;
      rt::Date date, due, settled;
      double total;
    } invoices[] = {{"2024/00001", d(5, 2), d(5, 10), d(5, 9), 1000},
                    {"2024/00002", d(6, 5), d(6, 20), {}, 12700},
                    {"2024/00003", d(6, 25), d(7, 5), {}, 300}};
    for (const Inv& i : invoices) {
      ASSERT_TRUE(DB_IO(szlafej, DBIO_APPEND));
      table::WorkArea* w = table::workAreas().currentArea();
      w->fieldPut("SZAMLSZAM", Value(i.number));
      w->fieldPut("SZALLDAT", Value(i.date));
      w->fieldPut("FIZHAT", Value(i.due));
      w->fieldPut("VEVOKOD", Value(1));
      w->fieldPut("FIZETOKOD", Value(1));
      w->fieldPut("FIZETMOD", Value("AT"));
      w->fieldPut("SZOSSZEG", Value::number(i.total, 2));
      w->fieldPut("PUTELJDAT", Value(i.settled));
    }
    DB_IO(szlafej, DBIO_COMMIT);
    DB_IO(szlafej, DBIO_UNLOCK);
    DB_IO(szlafej, DBIO_CLOSE);
  }
  void TearDown() override {
    if (thread_ && thread_->running())
      for (int i = 0; i < 5 && thread_->running(); ++i) {
        gui::test::sendKey(*thread_, key::Esc);
        gui::test::pump(50);
      }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    table::workAreas().closeAll();
    ::unsetenv("VAB_WORK_DIR");
    rt::clock::setFixed(std::nullopt);
    partners::turnover_detail::resetForTests();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  // The thread's top window once its title holds `title` and it reads.
  std::shared_ptr<gui::Window> top(const std::string& title) {
    std::shared_ptr<gui::Window> w;
    const bool ok = gui::test::pumpUntil([&] {
      w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      return w && w->title().find(title) != std::string::npos;
    }, 10000);
    return ok && gui::test::waitReading(*thread_, 10000) ? w : nullptr;
  }

  fs::path dir_;
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(TurnoverCardAcceptance, F4InThePartnerPickerShowsTheCardWithTheOverdueInvoiceMarked) {
  thread_ = std::make_shared<THREAD_R>();
  const std::string dataDir = dir_.string();
  thread_->start([dataDir] {
    rt::setTaskDataDir(dataDir);
    rt::callFunction("VEVOEDIT", {rt::publics::get("partner")});
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return thread_->task() && gui::Window::topWindowOf(*thread_->task()); }, 10000))
      << thread_->lastError();
  ASSERT_TRUE(gui::test::waitReading(*thread_, 10000));
  const auto picker = gui::Window::topWindowOf(*thread_->task());
  gui::test::sendKey(*thread_, key::fn(4));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*thread_->task()) != picker; }, 10000));
  ASSERT_TRUE(gui::test::waitReading(*thread_, 10000));
  ASSERT_TRUE(gui::test::answer(*thread_, "V"));

  auto card = top("Teszt Kft. részletes forgalma");
  ASSERT_TRUE(card) << thread_->lastError();
  gui::BrowseControl* grid = nullptr;
  for (auto& c : gui::test::controls(*card))
    if (auto* b = dynamic_cast<gui::BrowseControl*>(c.get())) grid = b;
  ASSERT_NE(grid, nullptr);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 3; }));
  b.forceStable();
  EXPECT_EQ(rt::alltrim(b.cellText(2, 2)), "2024/00002");
  EXPECT_EQ(b.colCount(), 9);  // a settlement date was seen: payable, settlement and delay
  // The overdue unpaid invoice (row 2) is marked in its number column; the one due in July is not.
  EXPECT_NE(b.cellColorIndex(2, 2), b.cellColorIndex(3, 2));
  EXPECT_EQ(b.cellColorIndex(3, 2), b.cellColorIndex(3, 3));
  EXPECT_NE(b.footingText(6).find("14,000.00"), std::string::npos) << b.footingText(6);
  EXPECT_NE(b.footingText(7).find("13,000.00"), std::string::npos) << b.footingText(7);

}

}  // namespace
}  // namespace vab
