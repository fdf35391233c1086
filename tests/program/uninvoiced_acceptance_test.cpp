// The report on delivery notes not yet invoiced from its menu row, in the form that edits the
// posted flag, over a data directory made as `vab --create-data` makes it with delivery-note
// tables that keep the flag: the clerk leaves the criteria empty and takes the sort dialog as it
// is; the browse lists the notes of statuses 1 to 7 with their value total; the flag is set in
// the list; a flag another workstation (a process of its own) set meanwhile is what the editor
// shows and keeps; a letter other than I or N is refused and the cell stays in edit until Esc.
// Esc leaves the list, one Esc the criteria window, and no work table is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/menu/calltext.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "other_workstation.h"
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

double shown(const std::string& text) {
  std::string s(rt::alltrim(text));
  std::erase(s, ',');
  return rt::parseNumber(s);
}

class UninvoicedAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-uninvoiced");
    // The installation's delivery-note tables: the headers keep the posted flag.
    std::vector<table::FieldDef> header;
    for (const auto& f : db::Catalogue::builtin().table("SZALLFEJ")->fields) header.push_back({f.name, f.type, f.width, f.decimals});
    header.push_back({"SZPOSTAZ", 'C', 1, 0});
    table::createTable((dir_ / "SZALLFEJ.DBF").string(), header);
    testing::addCatalogueTables(dir_, {"SZALLTET"});
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kereskedő Kft")}, {"PRNEV", Value("Abc")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Bcd Bt")}, {"PRNEV", Value("Bcd")}}});
    auto note = [](const char* no, int customer, double value, int status) {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", date(2024, 5, 2)}, {"VEVOKOD", Value(customer)},
                                  {"FIZETOKOD", Value(customer)}, {"SZOSSZEG", Value::number(value, 2)}, {"LKESZ", Value(status)},
                                  {"KTELEPKOD", Value(1)}, {"SZPOSTAZ", Value("N")}};
    };
    testing::seedFields("szallfej", {note("S0001", 1, 1000.00, 1), note("S0002", 2, 250.50, 7), note("S0003", 1, 99.99, 9),
                                     note("S0004", 2, 49.50, 2)});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  // The posted flag of a note as the table holds it.
  std::string flagOnDisk(const char* number) {
    table::OpenSpec spec;
    spec.file = (dir_ / "SZALLFEJ.DBF").string();
    spec.alias = "FLAGREAD";
    spec.shared = true;
    const int a = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(a);
    std::string flag = "?";
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet("SZAMLSZAM").stringOr("")) == number) flag = w->fieldGet("SZPOSTAZ").stringOr("?");
    table::workAreas().close(a);
    return flag;
  }

  fs::path dir_;
};

TEST_F(UninvoicedAcceptance, PostedFlagSetInTheListBesideAnotherWorkstation) {
  const std::string call = "SERT_KIMF(.T.)";
  const auto plan = menugen_detail::planCalls();
  ASSERT_NE(std::find(plan.begin(), plan.end(), call), plan.end());
  const std::set<std::string> before = workTables();
  const std::string dir = dir_.string() + "/";
  testing::FunctionRun run(dir, [call] {
    const auto parsed = parseCallText(call);
    if (parsed) (*callTextBlock(*parsed, call))();
  });
  const auto& th = run.th;

  auto criteria = run.waitTop([](gui::Window& w) { return w.title() == "Kimutatás a függő szállítókról"; });
  ASSERT_TRUE(criteria) << th->lastError();
  auto rows = entriesOf(*criteria);
  ASSERT_GE(rows.size(), 8u);
  ASSERT_TRUE(testing::focusEntry(rows[0]));
  gui::test::sendKey(rows[0], gui::key::PgDn);

  auto sort = run.waitTop([](gui::Window& w) { return w.title() == "Rendezettség beállítás"; });
  ASSERT_TRUE(sort) << th->lastError();
  auto levels = entriesOf(*sort);
  ASSERT_FALSE(levels.empty());
  gui::test::sendKey(levels[0], gui::key::PgDn);

  auto list = run.waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
  ASSERT_TRUE(list) << th->lastError();
  EXPECT_TRUE(list->title().starts_with("Kimutatás a függő szállítókról")) << list->title();
  auto grid = testing::gridOf(*list);
  gui::Browse& b = grid->browse();
  std::vector<std::string> numbers, flags;
  for (int r = 1; r <= b.filledRows(); ++r) {
    numbers.emplace_back(rt::alltrim(b.cellText(r, 1)));
    flags.emplace_back(rt::alltrim(b.cellText(r, 2)));
  }
  // S0003 is invoiced (status 9).
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()), (std::set<std::string>{"S0001", "S0002", "S0004"}));
  EXPECT_EQ(flags, (std::vector<std::string>{"N", "N", "N"}));
  auto rowOf = [&](const std::string& number) {
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    return it == numbers.end() ? 0 : static_cast<int>(it - numbers.begin()) + 1;
  };
  // Number, flag, customer, date, payment mode, then the value, net value and VAT totals.
  const int valueColumn = 6;
  double total = 0;
  for (int r = 1; r <= b.filledRows(); ++r) total += shown(b.cellText(r, valueColumn));
  EXPECT_EQ(rt::fixedText(total, 2), "1300.00");
  // The footer shows the same total.
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !rt::alltrim(b.footingText(valueColumn)).empty(); }, 10000));
  EXPECT_EQ(rt::fixedText(shown(b.footingText(valueColumn)), 2), "1300.00") << b.footingText(valueColumn);
  EXPECT_GT(workTables().size(), before.size());

  // The flag of the first note set to I in the list.
  auto editFlag = [&](int row) -> std::shared_ptr<entry::TdcXget> {
    gui::test::sendKey(grid, gui::key::ctrl(gui::key::PgUp));
    for (int r = 1; r < row; ++r) gui::test::sendKey(grid, gui::key::Down);
    b.setColPos(2);
    EXPECT_TRUE(gui::test::waitReading(*th));
    gui::test::sendKey(grid, gui::key::Enter);
    std::shared_ptr<entry::TdcXget> cell;
    gui::test::pumpUntil([&] {
      auto e = entriesOf(*list);
      if (!e.empty()) cell = e.front();
      return cell != nullptr && cell->hasFocus();
    }, 10000);
    // The editor reads the keys once its own loop waits for them.
    EXPECT_TRUE(gui::test::waitReading(*th));
    return cell;
  };
  auto cell = editFlag(rowOf("S0001"));
  ASSERT_TRUE(cell) << th->lastError();

  EXPECT_EQ(cell->getEditBuffer(), "N");
  gui::test::sendKey(cell, gui::key::Del);
  gui::test::sendKeys(cell, "I");
  EXPECT_TRUE(gui::test::pumpUntil([&] { return cell->getEditBuffer() == "I"; })) << cell->getEditBuffer();
  gui::test::sendKey(cell, gui::key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return flagOnDisk("S0001") == "I"; })) << flagOnDisk("S0001");
  ASSERT_TRUE(gui::test::waitReading(*th));

  // Another workstation sets the second note's flag while the list shows it as N; the editor
  // takes the lock, reads the note again and shows I; Esc writes nothing back.
  {
    testing::OtherWorkstation other([file = (dir_ / "SZALLFEJ.DBF").string()] {
      table::OpenSpec spec;
      spec.file = file;
      spec.alias = "OTHER";
      if (!table::workAreas().use(spec)) return false;
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof() && rt::rtrim(w->fieldGet("SZAMLSZAM").stringOr("")) != "S0002";) w->skip(1);
      if (!w->rlock()) return false;
      w->fieldPut("SZPOSTAZ", Value("I"));
      w->commit();
      w->dbrunlock(0);
      return true;
    });
    ASSERT_TRUE(other.took());
  }
  EXPECT_EQ(rt::alltrim(b.cellText(rowOf("S0002"), 2)), "N");  // not yet read again
  cell = editFlag(rowOf("S0002"));
  ASSERT_TRUE(cell) << th->lastError();
  EXPECT_EQ(cell->getEditBuffer(), "I");
  gui::test::sendKey(cell, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitReading(*th));
  EXPECT_EQ(flagOnDisk("S0002"), "I");

  // A letter other than I or N is refused: the note keeps its flag and the cell stays in edit
  // (the editor opens on it again) until Esc leaves it.
  cell = editFlag(rowOf("S0004"));
  ASSERT_TRUE(cell) << th->lastError();
  gui::test::sendKey(cell, gui::key::Del);
  gui::test::sendKeys(cell, "X");
  gui::test::sendKey(cell, gui::key::Enter);
  std::shared_ptr<entry::TdcXget> again;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto e = entriesOf(*list);
    again = e.empty() ? nullptr : e.front();
    return cell->destroyed() && again && again != cell && again->hasFocus();
  }, 10000));
  ASSERT_TRUE(gui::test::waitReading(*th));
  EXPECT_EQ(flagOnDisk("S0004"), "N");
  gui::test::sendKey(again, gui::key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return entriesOf(*list).empty(); }, 10000));
  ASSERT_TRUE(gui::test::waitReading(*th));
  EXPECT_EQ(flagOnDisk("S0004"), "N");

  // Esc leaves the list; the criteria window is known by its entry fields (with nothing typed
  // the list's heading is the criteria window's title), and one Esc there ends the report.
  gui::test::sendKey(*th, gui::key::Esc);
  criteria = run.waitTop([](gui::Window& w) {
    return w.title() == "Kimutatás a függő szállítókról" && testing::gridOf(w) == nullptr && !entriesOf(w).empty();
  });
  ASSERT_TRUE(criteria) << th->lastError();
  gui::test::sendKey(*th, gui::key::Esc);
  EXPECT_TRUE(gui::test::pumpUntil([&] { return !th->running(); }, 10000));
  ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
  EXPECT_EQ(workTables(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szallfej")).title(), TableDesc(taskView(rt::publics::get("szallfej"))).title());
}

}  // namespace
}  // namespace vab
