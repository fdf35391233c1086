// The sales report by invoice as the clerk meets it, over a data directory made by
// `vab --create-data` in May 2024: cash sales of 1002 and 1004 forints, a transfer of 2000.50, a
// cash credit note of 500 and a storno invoice of 300, and one invoice of June. From its menu row
// the clerk types May into the performance-date row and sorts by the invoice number: the five
// May invoices are listed, the storno in its own colour, the credit note negative, "Kerekítve"
// rounded to 0 or 5 forints, and the shown values add up to the hand sums to the fillér. The
// next pass with "I" in "Stornó (I/N)" lists the storno alone; a year without invoices gives the
// no-data message and the criteria again; Esc there ends the report, which showed deleted records
// in its own window only. No work table is left.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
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

Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

std::vector<std::shared_ptr<entry::TdcXget>> entriesOf(gui::Window& w) {
  std::vector<std::shared_ptr<entry::TdcXget>> out;
  for (auto& c : gui::test::controls(w))
    if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
  return out;
}

class SalesReportAcceptance : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-salesreport", 2024, 5, 20);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    testing::seedFields("partner", {{{"PSZAM", Value(5)}, {"PNEV", Value("Alfa Kft.")}, {"PRNEV", Value("Alfa")}}});
    auto invoice = [](const char* no, const char* mode, double total, Value date, const char* ref = "") {
      return testing::FieldValues{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", date}, {"SZAMLDAT", date}, {"FIZHAT", date},
                                  {"VEVOKOD", Value(5)}, {"FIZETOKOD", Value(5)}, {"FIZETMOD", Value(mode)},
                                  {"SZOSSZEG", Value::number(total, 2)}, {"VRENDSZAM", Value(ref)}, {"KTELEPKOD", Value(1)}};
    };
    testing::seedFields("szlafej", {invoice("E0001", "KP", 1002, day(2024, 5, 2)), invoice("E0002", "AT", 2000.50, day(2024, 5, 3)),
                                    invoice("E0003", "KP", 500, day(2024, 5, 6), "Jóváírás E0001"),
                                    invoice("E0004", "KP", 300, day(2024, 5, 7)), invoice("E0005", "KP", 1004, day(2024, 5, 8)),
                                    invoice("E0006", "KP", 99, day(2024, 6, 3))});
    // E0004 is cancelled: its header deleted.
    const Value desc = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(desc, Value(true)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == "E0004") w->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("Felhnev", Value("Demo Kft."));
    rt::publics::set("lEv2000", Value(true));
    standIn("SZAMLAKARB", [this](rt::Args a) {
      viewed.emplace_back(rt::rtrim(a[1].stringOr("")));
      return Value();
    });
    desk_.open();
  }

  std::vector<std::string> workTablesLeft() const {
    std::vector<std::string> left;
    for (const fs::path& d : {dir_, dir_ / "WORK"}) {
      if (!fs::exists(d)) continue;
      for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = rt::upper(e.path().filename().string());
        if (n.starts_with("WD")) left.push_back(n);
      }
    }
    return left;
  }

  // The criteria window: `typed` into entries by position, then PgDn; the sort dialog answered
  // with the invoice-number row.
  void criteria(const FunctionThreadRef& t, const std::vector<std::pair<size_t, std::string>>& typed, bool sort) {
    auto w = top(t, "Kimutatás az értékesítésről");
    ASSERT_TRUE(w) << onTop(t);
    auto f = entriesOf(*w);
    ASSERT_GE(f.size(), 10u) << testing::allTexts(*w);
    std::string layout;
    for (auto& e : f) layout += e->getEditBuffer() + "|";
    SCOPED_TRACE(layout);
    for (const auto& [at, text] : typed) {
      ASSERT_TRUE(testing::focusEntry(f[at]));
      gui::test::sendKeys(f[at], text);
    }
    gui::test::sendKey(f[typed.back().first], key::PgDn);
    if (!sort) return;
    auto s = top(t, "Rendezettség beállítás");
    ASSERT_TRUE(s) << onTop(t);
    auto levels = entriesOf(*s);
    ASSERT_EQ(levels.size(), 3u);
    gui::test::sendKeys(levels[0], "4");
    gui::test::sendKey(levels[0], key::PgDn);
  }

  std::vector<std::string> viewed;
};

TEST_F(SalesReportAcceptance, InvoicesOfMayWithStornoCreditNoteRoundedValuesAndTotals) {
  const std::vector<std::string> before = workTablesLeft();
  FunctionThreadRef t = desk_.fromMenu("Kimutatás az értékesítésről (számlák)");
  ASSERT_TRUE(t);
  // Row 1, the performance date: from and to.
  ASSERT_NO_FATAL_FAILURE(criteria(t, {{0, "20240501"}, {1, "20240531"}}, true));

  std::shared_ptr<gui::Window> list;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    list = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return list && list->isVisible() && testing::gridOf(*list) && gui::test::readsInput(*t->task());
  }, 30000)) << onTop(t);
  EXPECT_TRUE(list->title().starts_with("Kimutatás az értékesítésről")) << list->title();
  EXPECT_NE(list->title().find("2024.05.31"), std::string::npos) << list->title();
  EXPECT_FALSE(t->task()->settings.deleted);
  gui::Browse& b = testing::gridOf(*list)->browse();
  int totalCol = 0, roundedCol = 0;
  for (int c = 1; c <= b.colCount(); ++c) {
    // Headings of one line are shown on two, the second empty.
    if (b.headingText(c) == "Számla;összege") totalCol = c;
    if (b.headingText(c) == "Kerekítve" || b.headingText(c) == "Kerekítve;") roundedCol = c;
  }
  std::string headings;
  for (int c = 1; c <= b.colCount(); ++c) headings += b.headingText(c) + "|";
  ASSERT_GT(totalCol, 0) << headings;
  ASSERT_GT(roundedCol, 0) << headings;
  std::vector<std::string> numbers, totals, rounded;
  std::vector<int> colours;
  for (int r = 1; r <= b.filledRows(); ++r) {
    numbers.emplace_back(rt::alltrim(b.cellText(r, 1)));
    totals.push_back(rt::fixedText(testing::shownNumber(b.cellText(r, totalCol)), 2));
    rounded.push_back(rt::fixedText(testing::shownNumber(b.cellText(r, roundedCol)), 2));
    colours.push_back(b.cellColorIndex(r, 1));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"E0001", "E0002", "E0003", "E0004", "E0005"}));
  EXPECT_EQ(totals, (std::vector<std::string>{"1002.00", "2000.50", "-500.00", "300.00", "1004.00"}));
  EXPECT_EQ(rounded, (std::vector<std::string>{"1000.00", "2000.50", "-500.00", "300.00", "1005.00"}));
  ASSERT_EQ(colours.size(), 5u);
  // Row 1 holds the cursor; the storno differs from the plain rows below it.
  EXPECT_NE(colours[3], colours[1]);
  EXPECT_EQ(colours[1], colours[2]);
  EXPECT_EQ(colours[1], colours[4]);
  // The shown values add up to the hand sums of the invoices, to the fillér.
  long long totalFiller = 0, roundedFiller = 0;
  for (int r = 1; r <= b.filledRows(); ++r) {
    totalFiller += std::llround(testing::shownNumber(b.cellText(r, totalCol)) * 100);
    roundedFiller += std::llround(testing::shownNumber(b.cellText(r, roundedCol)) * 100);
  }
  EXPECT_EQ(totalFiller, 380650);
  EXPECT_EQ(roundedFiller, 380550);
  // Enter views the invoice of the row.
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << onTop(t);
  EXPECT_EQ(viewed, (std::vector<std::string>{"E0001"}));
  ASSERT_TRUE(gui::test::waitReading(*t));
  gui::test::sendKey(*t, key::Esc);

  // "I" in "Stornó (I/N)": the storno alone.
  ASSERT_NO_FATAL_FAILURE(criteria(t, {{9, "I"}}, true));
  std::shared_ptr<gui::Window> stornos;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    stornos = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return stornos && stornos != list && stornos->isVisible() && testing::gridOf(*stornos) && gui::test::readsInput(*t->task());
  }, 30000)) << onTop(t);
  gui::Browse& sb = testing::gridOf(*stornos)->browse();
  std::string storRows;
  for (int r = 1; r <= sb.filledRows(); ++r) storRows += std::string(rt::alltrim(sb.cellText(r, 1))) + "|";
  ASSERT_EQ(sb.filledRows(), 1) << storRows << " title " << stornos->title();
  EXPECT_EQ(std::string(rt::alltrim(sb.cellText(1, 1))), "E0004");
  gui::test::sendKey(*t, key::Esc);

  // A year without invoices: the message, then the criteria again.
  ASSERT_NO_FATAL_FAILURE(criteria(t, {{0, "20230101"}, {1, "20231231"}}, true));
  std::shared_ptr<gui::Window> message;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    message = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return message && message->isVisible() && testing::allTexts(*message).find("Nincs a kérésnek megfelelő adat") != std::string::npos &&
           gui::test::readsInput(*t->task());
  }, 30000)) << onTop(t);
  gui::test::sendKey(*t, key::Enter);
  ASSERT_TRUE(top(t, "Kimutatás az értékesítésről", message)) << onTop(t);
  EXPECT_FALSE(t->task()->settings.deleted);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << t->lastError();
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(workTablesLeft(), before);
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), TableDesc(taskView(rt::publics::get("szlafej"))).title());
}

// The same report over two months of sales (40 invoices, a credit note, a storno, cash and
// transfer, forint and euro): the footer of the invoice-total column and of "Kerekítve" are the
// hand sums of the listed invoices to the fillér, each invoice's value signed and cash-rounded
// once.
class SalesReportHistory : public testing::DeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-salesreport-history", 2025, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    openData();
    history_ = testing::seedSalesHistory();
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("Felhnev", Value("Demo Kft."));
    rt::publics::set("lEv2000", Value(true));
    standIn("SZAMLAKARB", [](rt::Args) { return Value(); });
    desk_.open();
  }
  testing::SalesHistory history_;
};

// Cash rounding to 0 or 5 forints, the sign kept.
double toFive(double amount) {
  const double a = std::fabs(amount), rest = std::fmod(a, 10), base = a - rest;
  const double r = rest < 2.5 ? base : rest >= 7.5 ? base + 10 : base + 5;
  return amount < 0 ? -r : r;
}

TEST_F(SalesReportHistory, FooterTotalsEqualHandSumsOfTheListedInvoices) {
  const rt::Date from = rt::Date::fromYmd(2025, 1, 10), to = rt::Date::fromYmd(2025, 2, 20);
  long long totalFiller = 0, roundedFiller = 0;
  bool credit = false, storno = false, cash = false;
  for (const testing::SoldInvoice& inv : history_.invoices) {
    if (inv.performed < from || to < inv.performed) continue;
    double amount = 0;
    for (const testing::SoldLine& l : inv.lines) amount += inv.forintValue(l) + inv.forintVat(l);
    const double shown = (inv.credit ? -1 : 1) * std::fabs(rt::roundHalfAway(amount, 2));
    totalFiller += std::llround(shown * 100);
    roundedFiller += std::llround((inv.payment == "KP" ? toFive(shown) : shown) * 100);
    credit = credit || inv.credit;
    storno = storno || inv.storno;
    cash = cash || inv.payment == "KP";
  }
  ASSERT_TRUE(credit && storno && cash);

  FunctionThreadRef t = desk_.fromMenu("Kimutatás az értékesítésről (számlák)");
  ASSERT_TRUE(t);
  auto w = top(t, "Kimutatás az értékesítésről");
  ASSERT_TRUE(w) << onTop(t);
  auto f = entriesOf(*w);
  ASSERT_GE(f.size(), 2u);
  for (const auto& [at, text] : std::vector<std::pair<size_t, std::string>>{{0, "20250110"}, {1, "20250220"}}) {
    ASSERT_TRUE(testing::focusEntry(f[at]));
    gui::test::sendKeys(f[at], text);
  }
  ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == "2025.02.20"; })) << f[1]->getEditBuffer();
  gui::test::sendKey(f[1], key::PgDn);
  auto sort = top(t, "Rendezettség beállítás");
  ASSERT_TRUE(sort) << onTop(t);
  auto levels = entriesOf(*sort);
  ASSERT_FALSE(levels.empty());
  gui::test::sendKey(levels[0], key::PgDn);

  std::shared_ptr<gui::Window> list;
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    list = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return list && list->isVisible() && testing::gridOf(*list) && gui::test::readsInput(*t->task());
  }, 30000)) << onTop(t);
  gui::Browse& b = testing::gridOf(*list)->browse();
  int totalCol = 0, roundedCol = 0;
  for (int c = 1; c <= b.colCount(); ++c) {
    if (b.headingText(c) == "Számla;összege") totalCol = c;
    if (b.headingText(c) == "Kerekítve" || b.headingText(c) == "Kerekítve;") roundedCol = c;
  }
  ASSERT_GT(totalCol, 0);
  ASSERT_GT(roundedCol, 0);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !rt::alltrim(b.footingText(totalCol)).empty(); }, 10000));
  EXPECT_EQ(rt::fixedText(testing::shownNumber(b.footingText(totalCol)), 2), rt::fixedText(static_cast<double>(totalFiller) / 100, 2));
  EXPECT_EQ(rt::fixedText(testing::shownNumber(b.footingText(roundedCol)), 2),
            rt::fixedText(static_cast<double>(roundedFiller) / 100, 2));
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(top(t, "Kimutatás az értékesítésről", list)) << onTop(t);
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t)) << t->lastError();
}

}  // namespace
}  // namespace vab
