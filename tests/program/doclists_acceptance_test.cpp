// The invoice header list from its menu row over a data directory made as `vab --create-data`
// makes it: invoice dates of the first quarter of 2019 and the payer's name prefix, sorted by
// invoice date; the listed headers and their total match the hand selection (a site 0 header,
// a deleted one and one outside the dates are not there), Enter views the invoice, and after
// Esc no work table of the list is left. The real dictionary, criteria plans, partner criteria,
// query and clean-up run; the criteria windows, the sort dialog and the browse are played by
// stand-ins that answer as the clerk would (the second test drives the real ones).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

// The rows of a criteria window over `fields`: `wanted` gives the row of a field number.
Value rowsFor(const Value& fields, const std::function<Value(int)>& wanted) {
  std::vector<Value> rows;
  for (const Value& f : fields.asArray()->items) {
    const Value r = f.isNumeric() ? wanted(static_cast<int>(f.asInt())) : Value();
    rows.push_back(r.isArray() ? r : arr({Value(), Value()}));
  }
  return arr(std::move(rows));
}

std::set<std::string> workTables() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n.starts_with("WD") || n.starts_with("WI")) out.insert(n);
  }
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
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(DocListsAcceptance, InvoiceHeadersByDatesAndPayerPrefixFromTheMenuRow) {
  std::vector<std::string> windows, listed, viewed;
  double total = 0;
  Value sums;
  std::string heading;
  int invoiceWindows = 0;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    const std::string alias = rt::upper(TableDesc(a[2]).file());
    windows.push_back(alias + ":" + a[4].stringOr(""));
    if (alias == "SZLAFEJ") {
      if (++invoiceWindows > 1) return arr({});  // Esc ends the list
      if (a.count() >= 11) a.ref(11) = Value(" Számla dátuma: 2019.01.01-2019.03.31");
      return rowsFor(a[5], [](int f) { return f == 3 ? arr({date(2019, 1, 1), date(2019, 3, 31)}) : Value(); });
    }
    if (a.count() >= 11) a.ref(11) = Value(" Név: Ab");
    return rowsFor(a[5], [](int f) { return f == 2 ? arr({Value("Ab"), Value()}) : Value(); });
  }, 0, 11);
  rt::registerFunction("LEKMMG", [](rt::Args a) {
    a.ref(2) = Value(true);
    return Value(a[1].numberOr(0) == 3);
  }, 1, 2);
  rt::registerFunction("LEKABLZAR", [](rt::Args) { return Value(false); }, 0, 1);
  rt::registerFunction("SORTBEKER", [](rt::Args a) { a.ref(1) = arr({Value(4)}); return Value(); }, 1, 2);  // by invoice date
  rt::registerFunction("MOZIZ", [](rt::Args) { return Value(false); }, 0, 3);
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
    return Value();
  }, 0, 3);
  const std::set<std::string> before = workTables();
  std::set<std::string> during;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    heading = a[3].asArray()->at(1).stringOr("");
    sums = a[5];
    during = workTables();
    table::WorkArea* src = table::workAreas().currentArea();
    table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    EXPECT_EQ(rt::upper(src->alias()), "SZLAFEJ");
    for (work->goTop(); !work->eof(); work->skip(1)) {
      src->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      listed.emplace_back(rt::rtrim(src->fieldGet("SZAMLSZAM").stringOr("")));
      total += src->fieldGet("SZOSSZEG").numberOr(0);
    }
    work->goTop();
    src->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
    a[12].asBlock()->call(rt::Args{});  // Enter on the first row
    return Value();
  }, 0, 19);

  testing::runMenuRow("SzlaF_Lev()");

  EXPECT_EQ(windows, (std::vector<std::string>{"SZLAFEJ:Számlafejek leválogatása", windows.size() > 1 ? windows[1] : "",
                                              "SZLAFEJ:Számlafejek leválogatása"}));
  ASSERT_GE(windows.size(), 2u);
  EXPECT_TRUE(windows[1].starts_with("PARTNER:")) << windows[1];
  // S0002 has another payer, S0004 and S0007 are outside the dates, S0005 has site 0, S0006 is deleted.
  EXPECT_EQ(listed, (std::vector<std::string>{"S0001", "S0003"}));
  EXPECT_EQ(rt::fixedText(total, 2), "400.40");
  EXPECT_EQ(sums.isArray() ? sums.asArray()->size() : 0u, 3u);
  EXPECT_TRUE(heading.starts_with("Számlafejek leválogatása Számla dátuma: 2019.01.01-2019.03.31 Név: Ab")) << heading;
  EXPECT_EQ(viewed, (std::vector<std::string>{"S0001/4"}));
  EXPECT_GT(during.size(), before.size());  // the pass had its work table
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), TableDesc(taskView(rt::publics::get("szlafej"))).title());
}

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

// The same road through the list's real windows: the clerk types the dates into the invoice
// criteria, answers the partner question, types the name prefix into the partner criteria and
// the sort position into the sort dialog, reads the browse, views the first invoice with Enter
// and leaves with Esc twice.
TEST_F(DocListsAcceptance, InvoiceHeadersThroughTheRealWindows) {
  std::vector<std::string> viewed;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
    return Value();
  }, 0, 3);
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), "SzlaF_Lev()"), plan.end());
  const std::set<std::string> before = workTables();
  const std::string dir = dir_.string() + "/";
  testing::FunctionRun run(dir, [] {
    rt::callFunction("SZLAF_LEV");
  });
  const auto& th = run.th;

  auto criteria = run.waitTop([](gui::Window& w) { return w.title() == "Számlafejek leválogatása"; });
  ASSERT_TRUE(criteria) << th->lastError();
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

  auto list = run.waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
  ASSERT_TRUE(list) << th->lastError();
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

  criteria = run.waitTop([](gui::Window& w) { return w.title() == "Számlafejek leválogatása"; });
  ASSERT_TRUE(criteria) << th->lastError();
  gui::test::sendKey(*th, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), TableDesc(taskView(rt::publics::get("szlafej"))).title());
}

}  // namespace
}  // namespace vab
