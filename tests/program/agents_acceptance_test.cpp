// The agent lists from their menu rows through their real windows, over the demo firm's data
// directory with an agent table and February 2019 invoices of two agents: the clerk types the
// period into the period dialog (or the commission list's criteria window), answers "Nem" to the
// sort question, and reads the list; the totals in the list's footer equal the hand sums, Esc
// ends, and no work file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/program_driver.h"
#include "tools/demo/demo_firm.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::set<std::string> workFiles() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n.starts_with("WD") || n.starts_with("WI") || n.starts_with("WS")) out.insert(n);
  }
  return out;
}

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class AgentsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::freshDir("vab-accept-agents");
    tools::createDemoDataDir({dir_.string(), "Demo Kft.", 1});
    testing::addCatalogueTables(dir_, {"UGYNOKOK"});
    testing::startIn(dir_);
    testing::useWorkDir(dir_);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    testing::seedFields("ugynokok", {{{"UKOD", Value(1)}, {"UNEV", Value("Kovács Anna")}}, {{"UKOD", Value(2)}, {"UNEV", Value("Nagy Béla")}}});
    testing::seedFields("partner", {{{"PSZAM", Value(901)}, {"PNEV", Value("Első Vevő Kft")}, {"PRNEV", Value("Első")}, {"PUGYNOK", Value(1)}},
                                    {{"PSZAM", Value(902)}, {"PNEV", Value("Második Vevő Bt")}, {"PRNEV", Value("Második")}, {"PUGYNOK", Value(2)}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("AG1")}, {"ANEV", Value("Ügynöki áru egy")}, {"ACSOP", Value("G1")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(80, 2)}, {"AJUTALEK", Value::number(10, 2)}},
                                  {{"ASZAM", Value("AG2")}, {"ANEV", Value("Ügynöki áru kettő")}, {"ACSOP", Value("G2")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(10, 2)}, {"AJUTALEK", Value::number(5, 2)}}});
    auto invoice = [](const char* no, int customer, int agent) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)},  {"SZALLDAT", date(2019, 2, 10)}, {"SZAMLDAT", date(2019, 2, 10)},
                                  {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(customer)}, {"SZUGYNOK", Value(agent)},
                                  {"KTELEPKOD", Value(1)}};
    };
    testing::seedFields("szlafej", {invoice("AGI0001", 901, 1), invoice("AGI0002", 902, 2)});
    std::vector<testing::FieldValues> rows;
    int n = 0;
    for (const Line& l : lines_)
      rows.push_back({{"SZAMLSZM", Value(l.invoice)}, {"TETSZ", Value(++n)}, {"CIKKSZAM", Value(l.article)},
                      {"ELMENNY", Value::number(l.qty, 2)}, {"ELEGYSAR", Value::number(l.price, 2)},
                      {"ELSZAMAR", Value::number(l.settlement, 2)}, {"SZTAFA", Value("27")}});
    testing::seedFields("szlatet", rows);
  }
  void TearDown() override {
    table::workAreas().closeAll();
    ::unsetenv("VAB_WORK_DIR");
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  struct Line {
    const char* invoice;
    const char* article;
    double qty, price, settlement;
  };

  // The menu row run in its own thread; `drive` works its windows; every window closed at the end.
  void run(const std::string& call, const std::function<void(THREAD_R&)>& drive) {
    const std::string dir = dir_.string() + "/";
    auto th = std::make_shared<THREAD_R>();
    th->start([dir, call] {
      rt::setTaskDataDir(dir);
      testing::runMenuRow(call);
    });
    drive(*th);
    for (int i = 0; i < 8 && th->running(); ++i)
      if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, gui::key::Esc);
    EXPECT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
  }
  static std::shared_ptr<gui::Window> waitTop(THREAD_R& th, const std::function<bool(gui::Window&)>& is) {
    std::shared_ptr<gui::Window> w;
    auto top = [&] { return th.task() ? gui::Window::topWindowOf(*th.task()) : nullptr; };
    if (!gui::test::pumpUntil([&] { return (w = top()) && w->isVisible() && is(*w); }, 10000)) return nullptr;
    return gui::test::waitReading(th) ? w : nullptr;
  }
  // Types February 2019 into the first two entries of the window and accepts it.
  static void typePeriod(gui::Window& w) {
    auto f = entriesOf(w);
    ASSERT_GE(f.size(), 2u);
    auto focus = [](const std::shared_ptr<entry::TdcXget>& e) {
      e->setFocus();
      return gui::test::pumpUntil([&] { return e->hasFocus(); });
    };
    ASSERT_TRUE(focus(f[0]));
    gui::test::sendKeys(f[0], "20190201");
    ASSERT_TRUE(focus(f[1]));
    gui::test::sendKeys(f[1], "20190228");
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == "2019.02.28"; })) << f[1]->getEditBuffer();
    gui::test::sendKey(f[1], gui::key::PgDn);
  }
  // Ctrl+O in the list whose title begins so, "only the totals", and the first `count` totals of
  // the totals window, in the order of the list's total columns; the list closed with Esc.
  static std::vector<double> totals(THREAD_R& th, const std::string& titleStart, size_t count) {
    auto list = waitTop(th, [&](gui::Window& w) { return testing::gridOf(w) != nullptr && w.title().find(titleStart) != std::string::npos; });
    EXPECT_TRUE(list) << th.lastError() << (th.task() && gui::Window::topWindowOf(*th.task()) ? " top: " + gui::Window::topWindowOf(*th.task())->title() + " / " + testing::allTexts(*gui::Window::topWindowOf(*th.task())) : std::string());
    if (!list) return {};
    gui::Browse& b = testing::gridOf(*list)->browse();
    EXPECT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() > 0; })) << list->title();
    EXPECT_TRUE(gui::test::waitReading(th));
    gui::test::sendKey(th, 15);
    auto kind = waitTop(th, [&](gui::Window& w) { return &w != list.get(); });
    EXPECT_TRUE(kind) << th.lastError();
    if (!kind) return {};
    std::shared_ptr<gui::Window> sumsWindow = kind;
    if (kind->title().find("Végösszegek") == std::string::npos) {
      gui::test::sendKey(th, gui::key::Down);
      gui::test::sendKey(th, gui::key::Enter);
      sumsWindow = waitTop(th, [&](gui::Window& w) { return &w != kind.get() && &w != list.get() && testing::gridOf(w) != nullptr; });
    }
    EXPECT_TRUE(sumsWindow) << th.lastError();
    if (!sumsWindow) return {};
    auto sums = testing::gridOf(*sumsWindow);
    EXPECT_TRUE(gui::test::pumpUntil([&] { return sums->browse().filledRows() >= 1; }));
    const auto row = testing::cellsOfRow(testing::rowsOf(*sums, static_cast<int>(count) + 2).at(0));
    std::vector<double> out;
    for (size_t i = 1; i <= count && i < row.size(); ++i) out.push_back(testing::shownNumber(row[i]));
    // Back in the list (the totals window and the choice closed).
    bool back = false;
    for (int i = 0; i < 3 && !back; ++i) {
      back = gui::test::pumpUntil([&] { return th.task() && gui::Window::topWindowOf(*th.task()).get() == list.get(); }, 2000);
      if (!back) gui::test::sendKey(th, gui::key::Esc);
    }
    // The list's own Esc: the report ends, or the commission list asks its criteria again.
    if (back && gui::test::waitReading(th)) gui::test::sendKey(th, gui::key::Esc);
    return out;
  }

  fs::path dir_;
  const std::vector<Line> lines_{{"AGI0001", "AG1", 2, 100, 60}, {"AGI0001", "AG2", 3, 10, 5}, {"AGI0002", "AG1", 1, 120, 60},
                                 {"AGI0002", "AG2", 4, 12.5, 5}};
};

TEST_F(AgentsAcceptance, TotalsOfTheAgentListsEqualTheHandSums) {
  // By hand: sales 200 + 30 + 120 + 50, purchase 2 × 60 + 3 × 5 + 60 + 4 × 5.
  double sales = 0, purchase = 0, rateCommission = 0, baseCommission = 0;
  for (const Line& l : lines_) {
    const double value = l.qty * l.price;
    sales += value;
    purchase += l.qty * l.settlement;
    const bool first = std::string(l.article) == "AG1";
    rateCommission += rt::roundHalfAway(value * (first ? 10 : 5) / 100, 0);
    const double base = first ? 80 : 10;
    baseCommission += (base * 0.04 + std::max(l.price - base, 0.0) / 2) * l.qty;
  }
  const std::set<std::string> before = workFiles();
  struct Report {
    const char* call;
    const char* title;
    std::vector<double> expected;  // the first totals, in the order of the list's total columns
  } reports[] = {
      {"UGYNLST1()", "Áruforgalom-kimutatás ügynökönként", {purchase, sales, sales - purchase}},
      {"UGYNLST2()", "Áruforgalom-kimutatás árucsoportonként", {sales, 320, 80}},  // the total, then groups G1 and G2
      {"UGYNLST5()", "Áruforgalom-kimutatás ügynökönként", {sales, rateCommission}},
      {"LISTAGEN()", "Eladás ügynökönként (2019)", {10, 10, sales, sales}},  // quantities and values of the period and year
      {"UGYNLST4()", "Áruforgalom-kimutatás ügynökönként", {sales, 0}},    // the demo's groups grant no commission
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(r.call);
    run(r.call, [&](THREAD_R& th) {
      auto dialog = waitTop(th, [](gui::Window& w) { return entriesOf(w).size() == 4; });
      ASSERT_TRUE(dialog) << th.lastError();
      typePeriod(*dialog);
      const std::vector<double> got = totals(th, r.title, r.expected.size());
      ASSERT_EQ(got.size(), r.expected.size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(rt::fixedText(got[i], 2), rt::fixedText(r.expected[i], 2)) << "total " << i + 1;
    });
    EXPECT_EQ(workFiles(), before);
  }

  // The commission list: the criteria window, "Nem" to the sort question, the list, then the
  // criteria window again, where Esc ends.
  run("UGYNOKLST()", [&](THREAD_R& th) {
    auto criteria = waitTop(th, [](gui::Window& w) { return w.title() == "Ügynöki jutalék lista"; });
    ASSERT_TRUE(criteria) << th.lastError();
    typePeriod(*criteria);
    ASSERT_TRUE(gui::test::waitReading(th));
    ASSERT_TRUE(gui::test::answer(th, "N"));
    const std::vector<double> got = totals(th, "ügynök jutalék-elszámolása.", 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(rt::fixedText(got[0], 2), rt::fixedText(sales, 2));
    EXPECT_EQ(rt::fixedText(got[1], 2), rt::fixedText(baseCommission, 2));
    criteria = waitTop(th, [](gui::Window& w) { return w.title() == "Ügynöki jutalék lista"; });
    ASSERT_TRUE(criteria) << th.lastError();
    gui::test::sendKey(th, gui::key::Esc);
  });
  EXPECT_EQ(workFiles(), before);
}

}  // namespace
}  // namespace vab
