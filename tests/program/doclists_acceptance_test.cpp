// The invoice header list from its menu row over a data directory made as `vab --create-data`
// makes it: invoice dates of the first quarter of 2019 and the payer's name prefix, sorted by
// invoice date; the listed headers and their total match the hand selection (a site 0 header,
// a deleted one and one outside the dates are not there), Enter views the invoice, and after
// Esc no work table of the list is left. The criteria windows, the partner question, the sort
// dialog and the browse are the list's own, driven as the clerk drives them; the invoice viewer
// Enter opens is another function's, noted instead of shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::set<std::string> workTables() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n.starts_with("WD") || n.starts_with("WI")) out.insert(n);
  }
  return out;
}

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class DocListsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-doclists");
    // The sites' descriptor, as the start-up makes it before the column sets that look sites up.
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kereskedő Kft")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Bcd Bt")}},
                                    {{"PSZAM", Value(3)}, {"PNEV", Value("Abroncs Zrt")}}});
    auto invoice = [](const char* no, Value d, int payer, double total, int site) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZAMLDAT", std::move(d)}, {"VEVOKOD", Value(payer)},
                                  {"FIZETOKOD", Value(payer)}, {"SZOSSZEG", Value::number(total, 2)}, {"KTELEPKOD", Value(site)}};
    };
    testing::seedFields("szlafej", {invoice("S0003", date(2019, 3, 31), 3, 300.30, 1), invoice("S0001", date(2019, 1, 2), 1, 100.10, 1),
                                    invoice("S0002", date(2019, 2, 15), 2, 50.00, 1), invoice("S0004", date(2019, 4, 1), 1, 40.00, 1),
                                    invoice("S0005", date(2019, 2, 1), 1, 999.00, 0), invoice("S0006", date(2019, 2, 2), 1, 7.00, 1),
                                    invoice("S0007", date(2018, 12, 31), 1, 8.00, 1)});
    // S0006 is deleted.
    const Value desc = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(desc, Value(true)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet("SZAMLSZAM").stringOr("")) == "S0006") w->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_CLOSE);
  }
  // The clerk's road to the list through its real windows: the dates typed into the invoice
  // criteria, "Igen" to the partner question, the name prefix into the partner criteria and the
  // sort position into the sort dialog. The titles of the windows on the way in `titles`, the
  // list's window in `list`.
  void toTheList(const testing::FunctionRun& run, std::vector<std::string>& titles, std::shared_ptr<gui::Window>& list) {
    const auto& th = run.th;
    auto criteria = run.waitTop([](gui::Window& w) { return w.title() == "Számlafejek leválogatása"; });
    ASSERT_TRUE(criteria) << th->lastError();
    titles.push_back(criteria->title());
    auto f = entriesOf(*criteria);
    ASSERT_GE(f.size(), 8u);
    ASSERT_TRUE(testing::focusEntry(f[6]));
    gui::test::sendKeys(f[6], "20190101");
    ASSERT_TRUE(testing::focusEntry(f[7]));
    gui::test::sendKeys(f[7], "20190331");
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[7]->getEditBuffer() == "2019.03.31"; })) << f[7]->getEditBuffer();
    gui::test::sendKey(f[7], gui::key::PgDn);

    auto question = run.waitTop([&](gui::Window& w) { return &w != criteria.get() && entriesOf(w).empty(); });
    ASSERT_TRUE(question) << th->lastError();
    EXPECT_EQ(question->title(), "Válasszon !");
    gui::test::sendKey(*th, gui::key::Enter);  // "Igen"

    auto partners = run.waitTop([&](gui::Window& w) { return &w != criteria.get() && entriesOf(w).size() > 20; });
    ASSERT_TRUE(partners) << th->lastError();
    titles.push_back(partners->title());
    auto p = entriesOf(*partners);
    ASSERT_TRUE(testing::focusEntry(p[2]));
    gui::test::sendKeys(p[2], "Ab");
    gui::test::sendKey(p[2], gui::key::PgDn);

    auto sort = run.waitTop([](gui::Window& w) { return w.title() == "Rendezettség beállítás"; });
    ASSERT_TRUE(sort) << th->lastError();
    auto levels = entriesOf(*sort);
    ASSERT_EQ(levels.size(), 3u);
    gui::test::sendKeys(levels[0], "4");
    gui::test::sendKey(levels[0], gui::key::PgDn);

    list = run.waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
    ASSERT_TRUE(list) << th->lastError();
  }

  // `fn` stands in for `name` until the test ends; what stood there is put back then.
  void standIn(const std::string& name, rt::NativeFn fn) {
    const rt::FunctionInfo* was = rt::findFunction(name);
    saved_.push_back({name, was ? std::optional<rt::FunctionInfo>(*was) : std::nullopt});
    rt::registerFunction(name, std::move(fn));
  }

  void TearDown() override {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      rt::unregisterFunction(it->first);
      if (it->second) rt::registerFunction(*it->second);
    }
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved_;
};

TEST_F(DocListsAcceptance, InvoiceHeadersByDatesAndPayerPrefixFromTheMenuRow) {
  std::vector<std::string> viewed;
  standIn("SZAMLAKARB", [&](rt::Args a) {
    viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
    return Value();
  });
  // The firm's name, as the start-up sets it: the browse's totals need it.
  rt::publics::set("Felhnev", Value("Demo Kft."));
  const std::set<std::string> before = workTables();
  testing::FunctionRun run(dir_.string() + "/", [] { testing::runMenuRow("SzlaF_Lev()"); });
  const auto& th = run.th;

  std::vector<std::string> titles;
  std::shared_ptr<gui::Window> list;
  ASSERT_NO_FATAL_FAILURE(toTheList(run, titles, list));
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Számlafejek leválogatása");
  EXPECT_NE(titles[1].find("Partner"), std::string::npos) << titles[1];
  // The heading names the list, its criteria and its sort order, joined by non-breaking blanks.
  std::string heading = list->title();
  for (size_t at; (at = heading.find("\xc2\xa0")) != std::string::npos;) heading.replace(at, 2, " ");
  EXPECT_TRUE(heading.starts_with("Számlafejek leválogatása Számla dátuma : 2019.01.01 - 2019.03.31 Partner neve : Ab")) << heading;
  EXPECT_TRUE(heading.find("Rendezettség : Számla dátuma") != std::string::npos) << heading;
  const std::set<std::string> during = workTables();
  // S0002 has another payer, S0004 and S0007 are outside the dates, S0005 has site 0, S0006 is deleted.
  auto grid = testing::gridOf(*list);
  gui::Browse& b = grid->browse();
  std::vector<std::string> listed;
  for (int r = 1; r <= b.filledRows(); ++r) listed.emplace_back(rt::alltrim(b.cellText(r, 2)));
  EXPECT_EQ(listed, (std::vector<std::string>{"S0001", "S0003"}));
  // Ctrl+O, totals only: three summed columns, the invoice total's the sum of the listed headers.
  ASSERT_TRUE(gui::test::waitReading(*th));
  gui::test::sendKey(*th, 15);
  auto kind = testing::top(th, "", list);
  ASSERT_TRUE(kind) << testing::onTop(th);
  std::shared_ptr<gui::Window> totals = kind;
  if (kind->title().find("Végösszegek") == std::string::npos) {
    EXPECT_NE(testing::allTexts(*kind).find("Csak végösszeg(ek) listázása"), std::string::npos) << testing::allTexts(*kind);
    ASSERT_TRUE(gui::test::waitReading(*th));
    gui::test::sendKey(*th, gui::key::Down);
    gui::test::pump(200);
    ASSERT_TRUE(gui::test::waitReading(*th));
    gui::test::sendKey(*th, gui::key::Enter);
    totals = testing::top(th, "", kind);
  }
  ASSERT_TRUE(totals) << testing::onTop(th);
  auto sums = testing::gridOf(*totals);
  ASSERT_TRUE(sums) << testing::allTexts(*totals);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return sums->browse().filledRows() >= 1; })) << testing::onTop(th);
  const auto total = testing::cellsOfRow(testing::rowsOf(*sums, sums->browse().colCount()).at(0));
  // The group, the three sums and the number of headers summed.
  ASSERT_EQ(total.size(), 5u) << ::testing::PrintToString(total);
  EXPECT_EQ(rt::fixedText(testing::shownNumber(total[1]), 2), "400.40") << ::testing::PrintToString(total);
  EXPECT_EQ(testing::shownNumber(total[4]), 2.0) << ::testing::PrintToString(total);
  gui::test::sendKey(*th, gui::key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return th->task() && gui::Window::topWindowOf(*th->task()) == list; })) << testing::onTop(th);
  ASSERT_TRUE(gui::test::waitReading(*th));
  // Enter on the first row views its invoice; Esc leaves the list, and Esc the criteria.
  gui::test::sendKey(*th, gui::key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << th->lastError();
  EXPECT_EQ(viewed, (std::vector<std::string>{"S0001/4"}));
  ASSERT_TRUE(gui::test::waitReading(*th));
  gui::test::sendKey(*th, gui::key::Esc);
  auto again = run.waitTop([](gui::Window& w) { return w.title() == "Számlafejek leválogatása"; });
  ASSERT_TRUE(again) << th->lastError();
  gui::test::sendKey(*th, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();

  EXPECT_GT(during.size(), before.size());  // the pass had its work table
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), TableDesc(taskView(rt::publics::get("szlafej"))).title());
}

// The same road through the list's real windows: the clerk types the dates into the invoice
// criteria, answers the partner question, types the name prefix into the partner criteria and
// the sort position into the sort dialog, reads the browse, views the first invoice with Enter
// and leaves with Esc twice.
TEST_F(DocListsAcceptance, InvoiceHeadersThroughTheRealWindows) {
  std::vector<std::string> viewed;
  standIn("SZAMLAKARB", [&](rt::Args a) {
    viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
    return Value();
  });
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), "SzlaF_Lev()"), plan.end());
  const std::set<std::string> before = workTables();
  const std::string dir = dir_.string() + "/";
  testing::FunctionRun run(dir, [] {
    rt::callFunction("SZLAF_LEV");
  });
  const auto& th = run.th;

  std::vector<std::string> titles;
  std::shared_ptr<gui::Window> list;
  ASSERT_NO_FATAL_FAILURE(toTheList(run, titles, list));
  EXPECT_TRUE(list->title().starts_with("Számlafejek leválogatása")) << list->title();
  EXPECT_NE(list->title().find("2019.03.31"), std::string::npos) << list->title();
  gui::Browse& b = testing::gridOf(*list)->browse();
  std::vector<std::string> numbers;
  for (int r = 1; r <= b.filledRows(); ++r) numbers.emplace_back(rt::alltrim(b.cellText(r, 2)));
  EXPECT_EQ(numbers, (std::vector<std::string>{"S0001", "S0003"}));
  EXPECT_GT(workTables().size(), before.size());
  gui::test::sendKey(*th, gui::key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << th->lastError();
  EXPECT_EQ(viewed, (std::vector<std::string>{"S0001/4"}));
  ASSERT_TRUE(gui::test::waitReading(*th));
  gui::test::sendKey(*th, gui::key::Esc);

  auto criteria = run.waitTop([](gui::Window& w) { return w.title() == "Számlafejek leválogatása"; });
  ASSERT_TRUE(criteria) << th->lastError();
  gui::test::sendKey(*th, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), TableDesc(taskView(rt::publics::get("szlafej"))).title());
}

}  // namespace
}  // namespace vab
