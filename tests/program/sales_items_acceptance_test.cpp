// "Értékesítési lista" from its menu row over two months of sales in a data directory made by
// `vab --create-data`: the real criteria window (eight rows; an unknown customer refused with
// "Hibás kód !"), the real sort dialog and the real list. A date range sorted by article lists
// the lines of those dates in article order, its quantity and forint totals equal the hand sums
// of the seeded rows (the storno invoice left out, the credit note negative, EUR lines at their
// rate), the title names the criteria and the sort; Enter views the line's invoice; Esc, Esc
// closes, and no work table is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "print/lists/work_tables.h"
#include "platform/rt/numbers.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/sales_history.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class SalesItemsAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-salesitems", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    history_ = testing::seedSalesHistory();
    ASSERT_EQ(history_.invoices.size(), 40u);
    ASSERT_EQ(history_.lineCount(), 300u);
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("Felhnev", Value("Demo Kft."));  // the firm's user name, as the start-up sets it
    standIn("SZAMLAKARB", [this](rt::Args a) {
      viewed_.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
      return Value();
    });
    workBefore_ = workFiles();
    desk_.open();
  }

  // The work tables ("WD…", "WI…") of the work folder and the data directory.
  std::set<std::string> workFiles() const {
    std::set<std::string> out;
    for (const fs::path& d : {dir_, dir_ / "WORK", fs::path(rt::workDir()), fs::path(RDRIVE().empty() ? dir_.string() : RDRIVE())})
      if (fs::exists(d))
        for (const auto& e : fs::directory_iterator(d)) {
          const std::string n = rt::upper(e.path().filename().string());
          if (n.starts_with("WD") || n.starts_with("WI")) out.insert(n);
        }
    return out;
  }

  // The list from its menu row: its thread, the criteria window on top.
  FunctionThreadRef open(std::shared_ptr<gui::Window>& criteria) {
    FunctionThreadRef t = desk_.fromMenu("Értékesítési lista");
    if (!t) return t;
    criteria = top(t, "Értékesítési lista");
    return t;
  }

  testing::SalesHistory history_;
  std::vector<std::string> viewed_;
  std::set<std::string> workBefore_;
};

TEST_F(SalesItemsAcceptance, EightCriteriaRowsAndAnUnknownCustomerRefused) {
  std::shared_ptr<gui::Window> criteria;
  FunctionThreadRef t = open(criteria);
  ASSERT_TRUE(criteria) << onTop(t);
  EXPECT_EQ(criteria->title(), "Értékesítési lista");
  // Seven from-to rows and the one-entry currency row.
  auto f = entriesOf(*criteria);
  ASSERT_EQ(f.size(), 15u) << testing::allTexts(*criteria);
  const std::string labels = testing::allTexts(*criteria);
  for (const char* label : {"Számlaszám", "Vevőkód", "Árukód", "Devizanem"}) EXPECT_NE(labels.find(label), std::string::npos) << label;

  ASSERT_TRUE(testing::focusEntry(f[4]));
  gui::test::sendKeys(f[4], "9999");
  gui::test::sendKey(f[4], key::Enter);
  auto box = top(t, "", criteria);
  ASSERT_TRUE(box) << onTop(t);
  EXPECT_NE(testing::allTexts(*box).find("Hibás kód !"), std::string::npos) << testing::allTexts(*box);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "Értékesítési lista")) << onTop(t);
  EXPECT_TRUE(f[4]->hasFocus());  // the code is not taken

  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << onTop(t);
  EXPECT_TRUE(viewed_.empty());
  EXPECT_EQ(workFiles(), workBefore_);
}

TEST_F(SalesItemsAcceptance, DateRangeByArticleTotalsEqualHandSums) {
  const rt::Date from = rt::Date::fromYmd(2025, 1, 10), to = rt::Date::fromYmd(2025, 2, 20);
  double quantity = 0, forints = 0;
  size_t count = 0;
  for (const auto& [inv, line] : history_.linesOf([&](const testing::SoldInvoice& i) {
         return !i.storno && !(i.performed < from) && !(to < i.performed);
       })) {
    quantity += line->unitPrice < 0 ? 0 : line->quantity;
    forints += inv->forintValue(*line);
    ++count;
  }
  // The range holds the credit note, EUR invoices and cash invoices, and the storno is in it.
  const auto in = [&](int i) { return !(history_.invoices[i].performed < from) && !(to < history_.invoices[i].performed); };
  ASSERT_TRUE(in(30) && in(33) && in(11) && in(16));

  std::shared_ptr<gui::Window> criteria;
  FunctionThreadRef t = open(criteria);
  ASSERT_TRUE(criteria) << onTop(t);
  auto f = entriesOf(*criteria);
  ASSERT_EQ(f.size(), 15u);
  ASSERT_TRUE(testing::focusEntry(f[2]));
  gui::test::sendKeys(f[2], "20250110");
  ASSERT_TRUE(testing::focusEntry(f[3]));
  gui::test::sendKeys(f[3], "20250220");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[3]->getEditBuffer() == "2025.02.20"; })) << f[3]->getEditBuffer();
  gui::test::sendKey(f[3], key::PgDn);

  auto sort = top(t, "Rendezettség beállítás");
  ASSERT_TRUE(sort) << onTop(t);
  auto levels = entriesOf(*sort);
  ASSERT_FALSE(levels.empty());
  ASSERT_TRUE(testing::focusEntry(levels[0]));
  gui::test::sendKeys(levels[0], "4");
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rt::alltrim(levels[0]->getEditBuffer()) == "4"; })) << levels[0]->getEditBuffer();
  gui::test::sendKey(levels[0], key::PgDn);

  std::shared_ptr<gui::Window> list;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    list = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return list && list->isVisible() && testing::gridOf(*list) && gui::test::readsInput(*t->task());
  }, 60000)) << onTop(t);
  // The window shows the title with its first criterion.
  const std::string title = list->title();
  EXPECT_TRUE(title.starts_with("Értékesítési lista")) << title;
  for (const char* part : {"2025.01.10", "2025.02.20"}) EXPECT_NE(title.find(part), std::string::npos) << title;
  EXPECT_GT(workFiles().size(), workBefore_.size());  // the pass's work table

  auto grid = testing::gridOf(*list);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() > 0; })) << onTop(t);
  b.forceStable();
  ASSERT_GE(b.colCount(), 8);
  EXPECT_GT(count, 100u);
  // In article order: the article names of the rows in view never go back.
  std::vector<std::string> names;
  for (int r = 1; r <= b.filledRows(); ++r) names.emplace_back(rt::alltrim(b.cellText(r, 4)));
  EXPECT_EQ(names.front(), "Alma");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << ::testing::PrintToString(names);
  const std::string firstInvoice(rt::alltrim(b.cellText(1, 1)));
  // The footer: the quantity and the forint value of every listed line, to the fillér.
  std::vector<std::string> footers;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    footers.clear();
    // The first column's footer is the totals' caption.
    for (int c = 2; c <= b.colCount(); ++c)
      if (const std::string f(rt::alltrim(b.footingText(c))); !f.empty()) footers.push_back(rt::fixedText(testing::shownNumber(f), 2));
    return footers.size() == 2;
  }, 10000)) << ::testing::PrintToString(footers);
  EXPECT_EQ(footers, (std::vector<std::string>{rt::fixedText(quantity, 2), rt::fixedText(forints, 2)}));

  // Ctrl+O, totals only: the quantity and the forint value summed over every listed line.
  ASSERT_TRUE(gui::test::waitReading(*t, 20000));
  grid->setFocus();
  gui::test::pumpUntil([&] { return grid->hasFocus(); });
  gui::test::sendKey(grid, 15);
  auto kind = top(t, "", list);
  ASSERT_TRUE(kind) << onTop(t);
  std::shared_ptr<gui::Window> totals = kind;
  if (kind->title().find("Végösszegek") == std::string::npos) {
    EXPECT_NE(testing::allTexts(*kind).find("Csak végösszeg(ek) listázása"), std::string::npos) << testing::allTexts(*kind);
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(*t, key::Down);
    gui::test::pump(200);
    ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    gui::test::sendKey(*t, key::Enter);
    totals = top(t, "", kind);
  }
  ASSERT_TRUE(totals) << onTop(t);
  auto sums = testing::gridOf(*totals);
  ASSERT_TRUE(sums) << testing::allTexts(*totals);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return sums->browse().filledRows() >= 1; })) << onTop(t);
  const auto total = testing::cellsOfRow(testing::rowsOf(*sums, sums->browse().colCount()).at(0));
  ASSERT_GE(total.size(), 4u) << ::testing::PrintToString(total);
  EXPECT_DOUBLE_EQ(testing::shownNumber(total[1]), rt::roundHalfAway(quantity, 2)) << ::testing::PrintToString(total);
  EXPECT_DOUBLE_EQ(testing::shownNumber(total[2]), rt::roundHalfAway(forints, 2)) << ::testing::PrintToString(total);
  EXPECT_EQ(testing::shownNumber(total[3]), static_cast<double>(count)) << ::testing::PrintToString(total);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "Értékesítési lista")) << onTop(t);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return t->task() && gui::Window::topWindowOf(*t->task()) == list; })) << onTop(t);
  ASSERT_TRUE(gui::test::waitReading(*t));

  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed_.empty(); })) << onTop(t);
  EXPECT_EQ(viewed_, (std::vector<std::string>{firstInvoice + "/4"}));
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, key::Esc);

  criteria = top(t, "Értékesítési lista");
  ASSERT_TRUE(criteria) << onTop(t);
  EXPECT_EQ(criteria->title(), "Értékesítési lista");
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << onTop(t);
  EXPECT_EQ(workFiles(), workBefore_);
  EXPECT_EQ(TableDesc(rt::publics::get("szlatet")).title(), "Számla tételek");
}

}  // namespace
}  // namespace vab
