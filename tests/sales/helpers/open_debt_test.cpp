// Overdue invoices of a paying firm: the total with its grace days, the watcher's warning in the
// status bar and its end when a function needs the tables alone.
#include "sales/helpers/open_debt.h"

#include <gtest/gtest.h>

#include <map>

#include "helpers_fixture.h"
#include "app/menu/dispatch.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/files.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab::sales::open_debt_test {

using rt::Value;

// An object that records the methods called on it and answers members from a map.
class Recorder : public rt::Object {
 public:
  std::map<std::string, Value> members;
  std::vector<std::pair<std::string, Value>> calls;
  std::string className() const override { return "Recorder"; }
  Value getMember(std::string_view n) override {
    auto it = members.find(rt::upper(n));
    return it == members.end() ? Value() : it->second;
  }
  Value callMethod(std::string_view n, rt::Args a) override {
    calls.emplace_back(rt::upper(n), a[1]);
    return Value();
  }
};

struct Invoice {
  int payer;
  rt::Date performed, invoiced, due;
  const char* ref;
  const char* mode;
  double total;
  int status;
};

class OpenDebt : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    gui::test::app();  // the status bar is written on the GUI thread
    rt::clock::setFixedLocal(2025, 3, 10, 9);
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
  }
  static rt::Date ymd(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

  void invoices(const std::vector<Invoice>& list) {
    std::vector<std::vector<Value>> rows;
    int n = 0;
    for (const Invoice& i : list) {
      rows.push_back({Value("SZ" + std::to_string(++n)), Value(i.performed), Value(i.invoiced), Value(i.due), Value(i.payer),
                      Value(i.payer), Value(i.ref), Value(), Value(), Value(i.mode), Value(), Value::number(i.total), Value(i.status)});
    }
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLASZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0},
               {"VEVOKOD", 'N', 5, 0}, {"FIZETOKOD", 'N', 5, 0}, {"VRENDSZAM", 'C', 20, 0}, {"F8", 'C', 1, 0},
               {"F9", 'C', 1, 0}, {"FIZMOD", 'C', 4, 0}, {"F11", 'C', 1, 0}, {"OSSZ", 'N', 12, 2}, {"STATUS", 'N', 1, 0}},
              {"SZAMLASZAM", "SZAMLASZAM", "SZAMLASZAM", "SZAMLASZAM", "SZAMLASZAM", "FIZETOKOD"}, rows);
  }
  // Firm 1: the grace limit and the date conditions; firm 2: a walk that stops after an invoice
  // of an old year; firm 3: everything of its own skipped but one, next to firm 2's invoices.
  void standardInvoices() {
    const rt::Date jan = ymd(2025, 1, 5);
    invoices({
        {2, ymd(2022, 1, 1), ymd(2022, 1, 1), ymd(2022, 1, 10), "", "ÁT", 1000, 2},
        {2, ymd(2023, 6, 1), ymd(2023, 6, 1), ymd(2023, 6, 10), "", "ÁT", 100, 2},
        {2, jan, jan, ymd(2025, 1, 20), "", "KP", 10, 2},
        {2, jan, jan, ymd(2025, 1, 22), "", "ÁT", 20, 6},
        {2, jan, jan, ymd(2025, 1, 25), "Jóváírás 123", "ÁT", 30, 2},
        {3, jan, jan, ymd(2025, 2, 1), "", "ÁT", 7, 2},
        {3, jan, jan, ymd(2025, 2, 1), "", "KPK", 70, 2},
        {1, jan, jan, ymd(2025, 2, 28), "", "ÁT", 1, 2},
        {1, jan, jan, ymd(2025, 2, 27), "", "ÁT", 2, 2},
        {1, jan, jan, ymd(2025, 3, 5), "", "ÁT", 4, 2},
        {1, jan, ymd(2025, 3, 10), ymd(2025, 1, 1), "", "ÁT", 8, 2},
        {1, ymd(2025, 3, 11), jan, ymd(2025, 2, 10), "", "ÁT", 16, 2},
    });
  }
  std::shared_ptr<Recorder> statusBar() {
    auto bar = std::make_shared<Recorder>();
    rt::publics::set("oMainStatus", Value(rt::ObjectPtr(bar)));
    return bar;
  }
  static std::string warning(const std::string& text) { return rt::space(15) + text + rt::space(15); }
};

TEST_F(OpenDebt, TheTotalCountsOverdueInvoicesAfterTheGraceDays) {
  standardInvoices();
  struct Case {
    int payer;
    Value grace;
    double want;
  } cases[] = {
      {1, Value(), 2},  // due exactly ten days ago is not overdue yet; today's dates never count
      {1, Value(0), 2}, {1, Value(3), 7}, {1, Value(60), 0},
      {2, Value(), 100},  // the walk ends at the counted invoice of an old year
      {3, Value(), 7},    // walked to the beginning of its own invoices
      {4, Value(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TARTOZGYUJT(Value(c.payer), c.grace), c.want) << c.payer << " " << c.grace.numberOr(-1);
}

TEST_F(OpenDebt, TheTotalKeepsTheCallersWorkArea) {
  standardInvoices();
  const Value other = makeTable("MAS", "mas", {{"X", 'N', 2, 0}}, {"X"}, {{Value(1)}, {Value(2)}});
  ASSERT_TRUE(DBSELECT(other, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  EXPECT_EQ(TARTOZGYUJT(Value(2)), 100);
  EXPECT_EQ(table::workAreas().currentArea(), w);
  EXPECT_EQ(w->recNo(), 2u);
}

TEST_F(OpenDebt, TheWatcherWarnsOnceForEachNewFirmAndClearsItsWarning) {
  standardInvoices();
  auto bar = statusBar();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(6)));
  open_debt_detail::Watch watch;
  struct Step {
    Value code;
    std::vector<std::pair<std::string, Value>> calls;
    Value after;  // T_VEVO after the pass
  } steps[] = {
      {Value(0), {}, Value(0)},
      // No date condition: today's invoice and the one performed tomorrow count too.
      {Value(1), {{"SETCOLORBG", Value(3)}, {"SETCAPTION", Value(warning("3 db, 26 értékű nem kiegyenlített számla van !"))}}, Value(0)},
      {Value(1), {}, Value(1)},  // the code just examined: nothing new, nothing cleared
      {Value(4), {{"SETCAPTION", Value("")}, {"SETCOLORBG", Value(-255)}}, Value(0)},
      {Value(5), {}, Value(0)},  // no warning showing: nothing to clear
      // Two years back for the watcher: the 2022 invoice counts as well.
      {Value(2), {{"SETCOLORBG", Value(3)}, {"SETCAPTION", Value(warning("2 db, 1,100 értékű nem kiegyenlített számla van !"))}}, Value(0)},
  };
  for (const auto& s : steps) {
    bar->calls.clear();
    rt::publics::set("T_VEVO", s.code);
    open_debt_detail::pass(watch);
    ASSERT_EQ(bar->calls.size(), s.calls.size()) << s.code.numberOr(-1);
    for (size_t i = 0; i < s.calls.size(); ++i) {
      EXPECT_EQ(bar->calls[i].first, s.calls[i].first) << s.code.numberOr(-1);
      EXPECT_TRUE(rt::valuesEqual(bar->calls[i].second, s.calls[i].second, true))
          << s.code.numberOr(-1) << ": " << bar->calls[i].second.stringOr("#");
    }
    EXPECT_EQ(rt::publics::get("T_VEVO").numberOr(-1), s.after.numberOr(-1)) << s.code.numberOr(-1);
  }
}

TEST_F(OpenDebt, TheWatcherCountsAtMostFiftyInvoices) {
  std::vector<Invoice> many;
  for (int i = 0; i < 60; ++i) many.push_back({7, ymd(2024, 6, 1), ymd(2024, 6, 1), ymd(2024, 7, 1), "", "ÁT", 1000.0 + i, 2});
  invoices(many);
  auto bar = statusBar();
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(6)));
  open_debt_detail::Watch watch;
  rt::publics::set("T_VEVO", Value(7));
  open_debt_detail::pass(watch);
  // The fifty newest: 1010 … 1059.
  ASSERT_EQ(bar->calls.size(), 2u);
  EXPECT_EQ(bar->calls[1].second.stringOr(""), warning("50 db, 51,725 értékű nem kiegyenlített számla van !"));
}

TEST_F(OpenDebt, TheWatcherEndsWhenAFunctionNeedsTheTablesAlone) {
  auto thread = [](const char* name, bool window, bool callText) {
    auto t = std::make_shared<Recorder>();
    if (window) t->members["OLASTWIN"] = Value(1);
    t->members["CARGO"] = callText ? Value::array({Value(12), Value("Újraindexelés"), Value::array(), Value(name)})
                                   : Value::array({Value(name)});
    return Value(rt::ObjectPtr(t));
  };
  struct Case {
    const char* name;
    bool window, callText, want;
  } cases[] = {{"REINDEX", true, false, true},       {"{||KESZLREG(1)}", true, true, true}, {"regenall", true, false, true},
               {"REINDEX", false, false, false},     {"SZAMLALST", true, true, false},      {"XREINDEX", true, false, false}};
  for (const auto& c : cases) {
    rt::publics::set("aThread", Value::array({thread("SZAMLALST", true, true), thread(c.name, c.window, c.callText)}));
    EXPECT_EQ(open_debt_detail::exclusiveWorkRuns(), c.want) << c.name;
  }
  // The watcher itself: one pass, then it gives the invoice table back.
  standardInvoices();
  auto bar = statusBar();
  rt::publics::set("aThread", Value::array({thread("REINDEX", true, false)}));
  rt::publics::set("T_VEVO", Value(2));
  TARTOZELL();
  EXPECT_EQ(bar->calls.size(), 2u);
  EXPECT_EQ(table::workAreas().areaOf("SZLAFEJ"), 0);
  rt::publics::release("T_VEVO");
  TARTOZELL();
  EXPECT_TRUE(rt::publics::exists("T_VEVO"));
  EXPECT_TRUE(rt::isEmpty(rt::publics::get("T_VEVO")));
}

TEST_F(OpenDebt, TheWatcherRunsBesideTheWindowsAndLeavesOtherWarningsAlone) {
  standardInvoices();
  rt::setDefaultDataDir(root_);  // the watcher's own task works in the test's data directory
  auto bar = std::make_shared<gui::StatusBar>();
  bar->addPanel();
  bar->setColorBG(3);
  bar->setCaption("A PROGRAM 5 PERC MÚLVA LEÁLL !");
  rt::publics::set("oMainStatus", Value(rt::ObjectPtr(bar)));
  watchPayer(Value(4));  // owes nothing
  ASSERT_TRUE(rt::publics::get("aThread").isArray());
  ASSERT_EQ(rt::publics::get("aThread").asArray()->size(), 1u);
  auto watcher = std::dynamic_pointer_cast<THREAD_R>(rt::publics::get("aThread").asArray()->at(1).asObject());
  ASSERT_TRUE(watcher);
  // The main loop keeps running while the watcher waits between its passes.
  EXPECT_TRUE(gui::test::pumpUntil([] { return rt::isEmpty(rt::publics::get("T_VEVO")); }, 20000));
  gui::test::pump(50);
  EXPECT_EQ(bar->caption(), "A PROGRAM 5 PERC MÚLVA LEÁLL !");  // not the watcher's to clear
  EXPECT_EQ(bar->colorBG(), 3);
  watchPayer(Value(2));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return bar->caption().find("2 db, 1,100") != std::string::npos; }, 20000));
  watchPayer(Value(4));
  EXPECT_TRUE(gui::test::pumpUntil([&] { return bar->caption().empty(); }, 20000));
  EXPECT_EQ(rt::publics::get("aThread").asArray()->size(), 1u);  // one watcher for the run
  EXPECT_TRUE(watcher->running());
  auto reindex = std::make_shared<Recorder>();
  reindex->members["OLASTWIN"] = Value(1);
  reindex->members["CARGO"] = Value::array({Value("REINDEX")});
  rt::publics::get("aThread").asArray()->items.push_back(Value(rt::ObjectPtr(reindex)));
  EXPECT_TRUE(gui::test::waitThreadEnd(*watcher, 20000));
  rt::setDefaultDataDir("");
}

}  // namespace vab::sales::open_debt_test
