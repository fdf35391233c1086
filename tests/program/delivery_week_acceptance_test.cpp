// The deliverable-orders list of a week from its menu row, through its real windows, over a
// data directory made as `vab --create-data` makes it with the order table of the week layout and
// a supplement table: the clerk types the week, reads the list, gives the first row carrier 1
// with F5, and prints the delivery round with F7 into the preview, where the carrier's goods
// summary stands; back in the list a key still moves it, Esc leaves and no work table is left.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/print/preview_control.h"
#include "platform/print/preview_window.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "reports/evaluations/carriers.h"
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
    if (n.starts_with("WD") || n.starts_with("W1") || n.starts_with("W2")) out.insert(n);
  }
  return out;
}

// The table `file` of the data directory made anew in a layout of the dictionary.
void remake(const fs::path& dir, const db::CatalogueTable* layout) {
  ASSERT_NE(layout, nullptr);
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = rt::upper(e.path().filename().string());
    if (n == layout->file + ".DBF" || n == layout->file + ".DBT" || n == layout->file + ".FPT") fs::remove(e.path());
    for (const auto& ix : layout->indexes)
      if (n.starts_with(rt::upper(ix.name) + ".")) fs::remove(e.path());
  }
  std::vector<table::FieldDef> fields;
  for (const auto& f : layout->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  table::createTable((dir / (layout->file + ".DBF")).string(), fields);
}

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class DeliveryWeekAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-delivery");
    table::workAreas().closeAll();
    remake(dir_, db::Catalogue::builtin().variant("RENDFEJ", "WEEKS"));
    remake(dir_, db::Catalogue::builtin().table("POTLAS"));
    rt::callFunction("FILES");
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("potlas")));
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Alfa Bt.")}, {"PMEGYE", Value("PE")},
                                     {"PCIM", Value("Veszprém|8200|Fő u. 1.")}, {"PTEL", Value("88/123")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Béta Kft.")}, {"PMEGYE", Value("BU")},
                                     {"PCIM", Value("Budapest|1111|Kő u. 2.")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Ágybetét")}}, {{"ASZAM", Value("B-2")}, {"ANEV", Value("Bútorlap")}}});
    const rt::Date today = rt::clock::today();
    const int week = 20;
    year_ = today.month() >= 10 && week < 10 ? today.year() + 1 : today.year();
    auto order = [&](int no, const char* contract, int customer, double value) {
      return testing::FieldValues{{"RRENDSZAM", Value(no)}, {"RVRENDSZAM", Value(contract)}, {"RVEVOKOD", Value(customer)},
                                  {"RSZALLDAT", date(year_, 5, 15)}, {"RSZHET", Value(week)}, {"RERTEK", Value(value, 0)}};
    };
    testing::seedFields("rendfej", {order(501, "SZ-501", 2, 12000), order(502, "SZ-502", 1, 3000)});
    testing::seedFields("rendtet", {{{"RTRENDSZAM", Value(501)}, {"RTCIKKSZAM", Value("B-2")}, {"RTMENNY", Value(3, 2)}},
                                    {{"RTRENDSZAM", Value(501)}, {"RTCIKKSZAM", Value("A-1")}, {"RTMENNY", Value(2, 2)}},
                                    {{"RTRENDSZAM", Value(502)}, {"RTCIKKSZAM", Value("A-1")}, {"RTMENNY", Value(7, 2)}}});
    // With the marker the round print asks before it prints: the clerk views it.
    std::ofstream(dir_ / "SZLAPROB.TXT") << "1";
    rt::publics::set("SMGrafic", Value(true));
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }
  // Field 10 of the order header with number `no`, as it stands on disk.
  std::string carrierOf(int no) {
    const Value desc = rt::publics::get("rendfej");
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    std::string mark;
    if (w->seek(Value(no))) mark = std::string(rt::rtrim(w->fieldGet(10).stringOr("")));
    DB_IO(desc, DBIO_CLOSE);
    return mark;
  }
  fs::path dir_;
  int year_ = 0;
};

TEST_F(DeliveryWeekAcceptance, TheWeekFromItsMenuRowCarrierOneAndTheRoundInThePreview) {
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), "SZIRLIST()"), plan.end());
  const std::set<std::string> before = workTables();
  const std::string dir = dir_.string() + "/";
  testing::FunctionRun run(dir, [] {
    rt::callFunction("SZIRLIST");
  });
  const auto& th = run.th;

  auto ask = run.waitTop([](gui::Window& w) { return w.title() == "Szállítási hét bekérés"; });
  ASSERT_TRUE(ask) << th->lastError();
  auto f = entriesOf(*ask);
  ASSERT_EQ(f.size(), 1u);
  ASSERT_TRUE(testing::focusEntry(f[0]));
  gui::test::sendKeys(f[0], "20");
  gui::test::sendKey(f[0], gui::key::PgDn);

  auto list = run.waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
  ASSERT_TRUE(list) << th->lastError();
  EXPECT_TRUE(list->title().starts_with("Szállítható megrendelések listája (2 darab)")) << list->title();
  gui::Browse& b = testing::gridOf(*list)->browse();
  // In address order: Budapest 1111 before Veszprém 8200.
  std::vector<std::string> firstCells;
  for (int r = 1; r <= b.filledRows(); ++r) {
    std::string row;
    for (int c = 1; c <= 4; ++c) row += std::string(rt::alltrim(b.cellText(r, c))) + "|";
    firstCells.push_back(row);
  }
  ASSERT_EQ(firstCells.size(), 2u);
  EXPECT_NE(firstCells[0].find("SZ-501"), std::string::npos) << firstCells[0];
  EXPECT_NE(firstCells[1].find("SZ-502"), std::string::npos) << firstCells[1];
  EXPECT_GT(workTables().size(), before.size());

  // F5 on the first row: carrier 1 of the choice box.
  gui::test::sendKey(*th, gui::key::fn(5));
  auto box = run.waitTop([&](gui::Window& w) { return &w != list.get(); });
  ASSERT_TRUE(box) << th->lastError();
  gui::test::sendKey(*th, gui::key::Enter);
  ASSERT_TRUE(run.waitTop([&](gui::Window& w) { return &w == list.get(); })) << th->lastError();
  const std::string mark = evaluations::carrierMark(rt::clock::today(), 1);
  EXPECT_EQ(carrierOf(501), mark);
  EXPECT_EQ(carrierOf(502), "");

  // F7: the print asks, the clerk views it; the carrier's goods summary is in the preview.
  gui::test::sendKey(*th, gui::key::fn(7));
  auto question = run.waitTop([&](gui::Window& w) { return &w != list.get(); });
  ASSERT_TRUE(question) << th->lastError();
  gui::test::sendKey(*th, 'M');
  auto preview = gui::test::waitWindow(*th, "megtekintése", 10000);
  ASSERT_TRUE(preview) << th->lastError();
  std::shared_ptr<print::PreviewControl> control;
  for (auto& c : gui::test::controls(*preview))
    if (auto p = std::dynamic_pointer_cast<print::PreviewControl>(c)) control = p;
  ASSERT_TRUE(control);
  // The pages draw character by character in their cells: the page text read without blanks.
  std::string drawn;
  for (const auto& page : control->preview().document().pages)
    for (const auto& cmd : page.commands)
      if (const auto* t = std::get_if<print::cmd::Text>(&cmd))
        for (char ch : t->text.toStdString())
          if (ch != ' ') drawn += ch;
  EXPECT_NE(drawn.find("Terítésiösszesítő(1.szállító)"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("SZ-501BétaKft.,Budapest,Kőu.2.,"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("SZ-502"), std::string::npos);  // order 502 has no carrier
  EXPECT_NE(drawn.find("Áruszállításiösszesítő(1.szállító)"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("MennyiségB-2Bútorlap3.0A-1Ágybetét2.0"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("7.0"), std::string::npos);
  auto& pv = control->preview();
  pv.button(pv.closeButtonIndex())->click();

  // The list stays open after the preview and takes its keys again: a move down is followed,
  // and only Esc closes it.
  ASSERT_TRUE(run.waitTop([&](gui::Window& w) { return &w == list.get(); })) << th->lastError();
  ASSERT_EQ(b.rowPos(), 1);
  gui::test::sendKey(*th, gui::key::Down);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.rowPos() == 2; }, 5000)) << th->lastError();
  ASSERT_TRUE(run.waitTop([&](gui::Window& w) { return &w == list.get(); })) << th->lastError();
  EXPECT_TRUE(th->running());
  gui::test::sendKey(*th, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("rendfej")).title(), TableDesc(taskView(rt::publics::get("rendfej"))).title());
}

}  // namespace
}  // namespace vab
