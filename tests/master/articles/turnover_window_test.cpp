// The card's entry window as the three callers meet it, offscreen in a function thread: from a
// stock row (the date row only, the year so far offered), without parameters (all three rows,
// not left while a date or the article is empty), and a later call offered the last run's period
// and site.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "master/articles/turnover_fixture.h"
#include "platform/gui/browse.h"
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
    useReal("ABLAKZAR");
    useReal("MUKJELZ");
    entry::registerXgetFunctions();
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
    seed("agtor", {{{"ASZAM", Value("CSAVAR")}, {"ANEV", Value("Csavar M6")}}});
    seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Kettes")}}});
    openings[2] = {4, 40};
    openings[1] = {1, 10};
    // Amounts without thousand separators, whatever an earlier list left in the setting.
    hadTagol_ = rt::publics::tryGet("SMTagol", tagol_);
    rt::publics::set("SMTagol", Value(false));
  }
  void TearDown() override {
    if (hadTagol_)
      rt::publics::set("SMTagol", tagol_);
    else
      rt::publics::release("SMTagol");
    for (int i = 0; i < 5 && thread_ && thread_->running(); ++i) {
      gui::test::sendKey(*thread_, key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
    TurnoverTest::TearDown();
  }
  bool hadTagol_ = false;
  Value tagol_;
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

namespace vab::testing {
namespace {

// The whole card over a stock row with the real browse: its title, columns and balances as
// drawn; Enter opens the row's invoice, F4 the turnover lists of the card's site and period.
TEST_F(TurnoverWindow, TheCardsBrowseOverAStockRow) {
  for (const char* n : {"KODBROWSE", "SAVSETK", "RESTSETK", "SETKEY_R"}) useReal(n);
  seed("Bszfej", {{{"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(ymd(2024, 2, 10))}, {"BTELEPKOD", Value(2)}}});
  seed("Bsztet", {{{"BSZLSZM", Value(1)}, {"BCIKKSZAM", Value("CSAVAR")}, {"BEMENNY", Value::number(5, 2)},
                   {"BEELSZAR", Value::number(120, 2)}}});
  seed("szlafej", {{{"SZAMLSZAM", Value("SZ-1")}, {"SZALLDAT", Value(ymd(2024, 3, 1))}, {"KTELEPKOD", Value(2)}}});
  seed("szlatet", {{{"SZAMLSZM", Value("SZ-1")}, {"CIKKSZAM", Value("CSAVAR")}, {"ELMENNY", Value::number(3, 2)},
                    {"ELSZAMAR", Value::number(120, 2)}}});
  openings[2] = {10, 1000};
  std::vector<Value> invoices, lists;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    invoices.push_back(a[1]);
    return Value(true);
  });
  rt::registerFunction("FORGLISTA", [&](rt::Args a) {
    lists.push_back(a[3]);
    return Value();
  });
  start({Value(2), Value("CSAVAR")});
  ASSERT_EQ(entries().size(), 2u);
  gui::test::sendKey(*thread_, key::PgDn);
  gui::Browse* b = nullptr;
  std::shared_ptr<gui::BrowseControl> bc;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto w = thread_->task() ? gui::Window::topWindowOf(*thread_->task()) : nullptr;
    if (!w || w->title().find("Csavar M6 áru forgalma (2024.01.01-2024.03.31)") == std::string::npos) return false;
    for (auto& c : gui::test::controls(*w))
      if (auto x = std::dynamic_pointer_cast<gui::BrowseControl>(c)) {
        bc = x;
        b = &x->browse();
      }
    return b && b->filledRows() == 3;
  })) << thread_->lastError() << " running " << thread_->running() << " top "
      << (thread_->task() && gui::Window::topWindowOf(*thread_->task()) ? gui::Window::topWindowOf(*thread_->task())->title() : "-")
      << " rows " << (b ? b->filledRows() : -1) << " boxes " << (boxes.empty() ? "" : boxes.back());
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  std::vector<std::string> heads;
  for (int k = 1; k <= b->colCount(); ++k) heads.push_back(b->headingText(k));
  ASSERT_EQ(heads.size(), 11u);
  EXPECT_EQ(heads[6], "Előjeles;mennyiség");
  EXPECT_EQ(heads[9], "Egyenleg;(menny.)");
  EXPECT_EQ(rt::alltrim(b->cellText(1, 6)), "Nyitókészl");
  EXPECT_EQ(rt::alltrim(b->cellText(2, 6)), "Beszerzés");
  EXPECT_EQ(rt::alltrim(b->cellText(3, 6)), "Eladás");
  EXPECT_EQ(rt::alltrim(b->cellText(3, 7)), "-3.000");
  EXPECT_EQ(rt::alltrim(b->cellText(3, 10)), "12.000");
  EXPECT_EQ(rt::alltrim(b->cellText(3, 11)), "1240.00");
  gui::test::sendKey(bc, key::Down);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(bc, key::Down);
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(bc, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !invoices.empty(); }));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  EXPECT_EQ(invoices[0].stringOr(""), "SZ-1      ");
  gui::test::sendKey(bc, key::fn(4));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !lists.empty(); }));
  ASSERT_TRUE(lists[0].isArray());
  EXPECT_EQ(lists[0].asArray()->at(1).asDate(), ymd(2024, 1, 1));
  ASSERT_TRUE(gui::test::waitReading(*thread_));
  gui::test::sendKey(*thread_, key::Esc);
  ASSERT_TRUE(finished());
  EXPECT_EQ(thread_->lastError(), "");
  // The work table is empty and free for the next card.
  table::OpenSpec spec;
  spec.file = (data_ / "AFWORK.DBF").string();
  spec.alias = "AFWORKCHK";
  spec.shared = false;
  const int area = table::workAreas().use(spec);
  ASSERT_GT(area, 0);
  EXPECT_EQ(table::workAreas().area(area)->lastRec(), 0u);
}

}  // namespace
}  // namespace vab::testing
