// The card's entry window as the three callers meet it, offscreen in a function thread: from a
// stock row (the date row only, the year so far offered), without parameters (all three rows,
// not left while a date or the article is empty), and a later call offered the last run's period
// and site.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "master/articles/turnover_fixture.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "ui/entry/xget.h"

namespace vab::testing {
namespace {

namespace key = gui::key;

class TurnoverWindow : public TurnoverTest {
 protected:
  void SetUp() override {
    TurnoverTest::SetUp();
    // The real windows here.
    rt::unregisterFunction("ABLAKZAR");
    entry::registerXgetFunctions();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    seed("agtor", {{{"ASZAM", Value("CSAVAR")}, {"ANEV", Value("Csavar M6")}}});
    seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Kettes")}}});
    openings[2] = {4, 40};
    openings[1] = {1, 10};
  }
  void TearDown() override {
    for (int i = 0; i < 5 && thread_ && thread_->running(); ++i) {
      gui::test::sendKey(*thread_, key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    TurnoverTest::TearDown();
  }
  void start(std::vector<Value> args) {
    thread_ = std::make_shared<THREAD_R>();
    thread_->start([this, args] {
      rt::setTaskDataDir(data_.string());
      articles::ARUFORG(args.size() > 0 ? args[0] : Value(), args.size() > 1 ? args[1] : Value());
    });
  }
  // The entry fields of the card's window once it reads.
  std::vector<std::shared_ptr<entry::TdcXget>> entries() {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    const bool ok = gui::test::pumpUntil([&] {
      auto w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
      out.clear();
      if (!w || w->title().find("Áruforgalmi összesítő") == std::string::npos) return false;
      for (auto& c : gui::test::controls(*w))
        if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
      return !out.empty();
    });
    if (!ok || !gui::test::waitReading(*thread_)) ADD_FAILURE() << "no entry window: " << thread_->lastError();
    return out;
  }
  bool finished() {
    return gui::test::pumpUntil([&] { return !thread_->running(); });
  }

  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;
};

TEST_F(TurnoverWindow, FromAStockRowOnlyThePeriodIsAskedAndTheYearSoFarOffered) {
  start({Value(2), Value("CSAVAR")});
  auto e = entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0]->getData().asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(e[1]->getData().asDate(), ymd(2024, 3, 31));
  gui::test::sendKey(*thread_, key::PgDn);
  ASSERT_TRUE(finished());
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(browseTitle, "Csavar M6 áru forgalma (2024.01.01-2024.03.31)");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].site, 2);
  EXPECT_DOUBLE_EQ(rows[0].qty, 4);

  // A later call without parameters: the last period and site, the article empty.
  start({});
  e = entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0]->getData().asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(e[1]->getData().asDate(), ymd(2024, 3, 31));
  EXPECT_EQ(e[2]->getData().numberOr(-1), 2);
  EXPECT_EQ(rt::rtrim(e[3]->getData().stringOr("x")), "");
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(finished());
  EXPECT_EQ(browses, 1);
}

TEST_F(TurnoverWindow, WithoutParametersAllThreeRowsAndNoAcceptWhileTheArticleIsEmpty) {
  start({});
  auto e = entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_TRUE(e[0]->getData().asDate().empty());
  EXPECT_TRUE(e[1]->getData().asDate().empty());
  EXPECT_EQ(e[2]->getData().numberOr(-1), 0);
  gui::test::sendKey(*thread_, key::PgDn);
  // Still asking: the window reads again with its values kept.
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  EXPECT_TRUE(thread_->running());
  EXPECT_EQ(browses, 0);
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(finished());
  EXPECT_EQ(browses, 0);
  EXPECT_TRUE(openingAsked.empty()) << "Esc in the window ends the card at once";
}

}  // namespace
}  // namespace vab::testing
