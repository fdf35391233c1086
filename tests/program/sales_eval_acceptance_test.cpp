// The item-level sales evaluation from its menu row through its real windows, over a data
// directory made as `vab --create-data` makes it and a small seeded sales history (a forint
// invoice with a line discount, one with a header discount, a currency invoice and one outside
// the dates): the clerk types a performance-date range, leaves the sort order empty and reads the
// list; the quantity, forint, VAT and gross totals in the list's footer equal the hand sums to the
// fillér, Enter views the invoice, Esc twice ends, and no work table is left. The same pass over
// two months of sales (40 invoices, 300 lines) gives the hand sums of the lines in its dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "program/sales_history.h"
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

// The number a footer or cell shows ("1,234.50" or "1234.50").
double shownNumber(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',' && c != ' ') digits += c;
  return rt::parseNumber(digits);
}

// A heading without its empty second line ("Menny.;" → "Menny.").
std::string headingOf(std::string h) {
  while (!h.empty() && (h.back() == ';' || h.back() == ' ')) h.pop_back();
  return h;
}

struct Line {
  const char* invoice;
  const char* article;
  double qty, price, discount;
};

class SalesEvalDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-saleseval");
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    seed();
  }
  virtual void seed() = 0;
  void TearDown() override {
    table::workAreas().closeAll();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  // One pass from the menu row: the performance dates typed, the sort order left empty; the
  // listed invoices and the four footers against `p`; Enter views the row's invoice, Esc twice
  // ends, and no work table is left.
  struct Pass {
    std::string fromTyped, toTyped, toShown;
    std::set<std::string> numbers;  // checked with `rows` when given
    int rows = 0;
    double qty = 0, value = 0, vat = 0, gross = 0;
  };
  void listAndRead(const Pass& p) {
    std::vector<std::string> viewed;
    rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
      viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()));
      return Value();
    }, 0, 3);
    const auto plan = menugen_detail::planCalls();
    ASSERT_NE(std::find(plan.begin(), plan.end(), "ERT_KIM()"), plan.end());
    const std::set<std::string> before = workTables();
    const std::string dir = dir_.string() + "/";
    testing::FunctionRun run(dir, [] {
      testing::runMenuRow("ERT_KIM()");
    });
    const auto& th = run.th;
    const std::string title = "Tételes kimutatás az értékesítésről";

    auto criteria = run.waitTop([&](gui::Window& w) { return w.title() == title; });
    ASSERT_TRUE(criteria) << th->lastError();
    auto f = entriesOf(*criteria);
    ASSERT_GE(f.size(), 2u);
    ASSERT_TRUE(testing::focusEntry(f[0]));
    gui::test::sendKeys(f[0], p.fromTyped);
    ASSERT_TRUE(testing::focusEntry(f[1]));
    gui::test::sendKeys(f[1], p.toTyped);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return f[1]->getEditBuffer() == p.toShown; })) << f[1]->getEditBuffer();
    gui::test::sendKey(f[1], gui::key::PgDn);

    auto sort = run.waitTop([](gui::Window& w) { return w.title() == "Rendezettség beállítás"; });
    ASSERT_TRUE(sort) << th->lastError();
    auto levels = entriesOf(*sort);
    ASSERT_FALSE(levels.empty());
    gui::test::sendKey(levels[0], gui::key::PgDn);

    auto list = run.waitTop([](gui::Window& w) { return w.cargo.isObject() && testing::gridOf(w) != nullptr; });
    ASSERT_TRUE(list) << th->lastError();
    EXPECT_TRUE(list->title().starts_with(title)) << list->title();
    EXPECT_NE(list->title().find(p.toShown), std::string::npos) << list->title();
    gui::Browse& b = testing::gridOf(*list)->browse();
    std::set<std::string> numbers;
    for (int r = 1; r <= b.filledRows(); ++r) numbers.insert(std::string(rt::alltrim(b.cellText(r, 1))));
    if (!p.numbers.empty()) {
      EXPECT_EQ(numbers, p.numbers);
      EXPECT_EQ(b.filledRows(), p.rows);
    }
    // The footer of each totalled column, found by its heading.
    auto footer = [&](const std::function<bool(const std::string&)>& isHeading) {
      for (int c = 1; c <= b.colCount(); ++c)
        if (isHeading(headingOf(b.headingText(c)))) return b.footingText(c);
      return std::string("(no column)");
    };
    // The totals are filled in once the list stands.
    gui::test::pumpUntil([&] {
      for (int c = 1; c <= b.colCount(); ++c)
        if (!rt::alltrim(b.footingText(c)).empty()) return true;
      return false;
    }, 10000);
    const std::string vatFoot = footer([](const std::string& h) { return h.starts_with("ÁFA Ft"); });
    const std::string grossFoot = footer([](const std::string& h) { return h.starts_with("Bruttó Ft"); });
    const std::string valueFoot =
        footer([](const std::string& h) { return h.find(" Ft") != std::string::npos && !h.starts_with("ÁFA") && !h.starts_with("Bruttó"); });
    const std::string qtyHeading = db::headingsOf(rt::publics::get("szlatet"))->at(4).stringOr("?");
    const std::string qtyFoot = footer([&](const std::string& h) { return h == qtyHeading; });
    EXPECT_EQ(rt::fixedText(shownNumber(qtyFoot), 2), rt::fixedText(p.qty, 2)) << qtyFoot;
    EXPECT_EQ(rt::fixedText(shownNumber(valueFoot), 2), rt::fixedText(p.value, 2)) << valueFoot;
    EXPECT_EQ(rt::fixedText(shownNumber(vatFoot), 2), rt::fixedText(p.vat, 2)) << vatFoot;
    EXPECT_EQ(rt::fixedText(shownNumber(grossFoot), 2), rt::fixedText(p.gross, 2)) << grossFoot;
    EXPECT_GT(workTables().size(), before.size());

    gui::test::sendKey(*th, gui::key::Enter);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return !viewed.empty(); })) << th->lastError();
    EXPECT_TRUE(viewed[0].ends_with("/4")) << viewed[0];
    ASSERT_TRUE(gui::test::waitReading(*th));
    gui::test::sendKey(*th, gui::key::Esc);

    criteria = run.waitTop([&](gui::Window& w) { return w.title() == title; });
    ASSERT_TRUE(criteria) << th->lastError();
    gui::test::sendKey(*th, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*th)) << th->lastError();
    EXPECT_EQ(workTables(), before);
    EXPECT_EQ(TableDesc(rt::publics::get("szlatet")).title(), TableDesc(taskView(rt::publics::get("szlatet"))).title());
  }

  fs::path dir_;
};

class SalesEvalAcceptance : public SalesEvalDesk {
 protected:
  void seed() override {
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kereskedő Kft")}, {"PRNEV", Value("Abc")}},
                                    {{"PSZAM", Value(2)}, {"PNEV", Value("Bcd Bt")}, {"PRNEV", Value("Bcd")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}},
                                  {{"ASZAM", Value("K2")}, {"ANEV", Value("Körte")}, {"AAFA", Value("5")}}});
    auto invoice = [](const char* no, Value d, int partner, double headerDiscount, const char* currency, double rate) {
      testing::FieldValues f{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", std::move(d)}, {"SZAMLDAT", date(2019, 3, 1)},
                             {"VEVOKOD", Value(partner)}, {"FIZETOKOD", Value(partner)}, {"KTELEPKOD", Value(1)},
                             {"SZFENG", Value::number(headerDiscount, 1)}};
      if (*currency) {
        f.push_back({"DEVNEM", Value(currency)});
        f.push_back({"DEVSZORZ", Value::number(rate, 5)});
      }
      return f;
    };
    testing::seedFields("szlafej", {invoice("S0001", date(2019, 2, 10), 1, 0, "", 0), invoice("S0002", date(2019, 2, 20), 2, 10, "", 0),
                                    invoice("E0001", date(2019, 2, 25), 1, 0, "EUR", 390.17),
                                    invoice("S0003", date(2019, 4, 2), 1, 0, "", 0)});
    std::vector<testing::FieldValues> rows;
    int n = 0;
    for (const Line& l : lines_)
      rows.push_back({{"SZAMLSZM", Value(l.invoice)}, {"TETSZ", Value(++n)}, {"CIKKSZAM", Value(l.article)},
                      {"ELMENNY", Value::number(l.qty, 2)}, {"ELEGYSAR", Value::number(l.price, 2)},
                      {"ARENGEDM", Value::number(l.discount, 1)}, {"SZTAFA", Value(std::string(l.article) == "A1" ? "27" : "5")}});
    testing::seedFields("szlatet", rows);
  }
  const std::vector<Line> lines_{{"S0001", "A1", 3, 1234.5, 0},  {"S0001", "K2", 1.5, 99.9, 12.5}, {"S0002", "A1", 7, 333.3, 0},
                                 {"S0002", "K2", 2, 0.5, 0},      {"E0001", "A1", 4, 12.35, 0},     {"S0003", "A1", 1, 1000, 0}};
};

// Two months of sales, 40 invoices with 300 lines (a credit note, a storno, euro and cash invoices).
class SalesEvalHistory : public SalesEvalDesk {
 protected:
  void seed() override { history_ = testing::seedSalesHistory(); }
  testing::SalesHistory history_;
};

TEST_F(SalesEvalAcceptance, InvoiceItemTotalsFromTheMenuRowEqualHandSums) {
  // The hand sums over the lines of February. Forint lines: unit price and line value to one
  // decimal, VAT to whole forints, the header discount on each; currency lines to two decimals,
  // their forint value to the fillér. Each shown value rounded once, the totals add them.
  double qty = 0, value = 0, vat = 0, gross = 0;
  for (const Line& l : lines_) {
    if (std::string(l.invoice) == "S0003") continue;
    const std::string no = l.invoice;
    const int places = no == "E0001" ? 2 : 1;
    const double unit = rt::roundHalfAway(l.price * (100 - l.discount) / 100, places);
    const double net = rt::roundHalfAway(l.qty * unit, places);
    qty = rt::money::add(qty, l.qty);
    if (no == "E0001") {
      const double huf = rt::roundHalfAway(net * 390.17, 2);
      value = rt::money::add(value, huf);
      gross = rt::money::add(gross, huf);
      continue;
    }
    const double off = no == "S0002" ? 0.9 : 1.0;
    const double percent = std::string(l.article) == "A1" ? 27 : 5;
    const double lineVat = rt::roundHalfAway(net * percent / 100, 0);
    value = rt::money::add(value, rt::roundHalfAway(net * off, 2));
    vat = rt::money::add(vat, rt::roundHalfAway(lineVat * off, 2));
    gross = rt::money::add(gross, rt::roundHalfAway((net + lineVat) * off, 2));
  }

  listAndRead({"20190201", "20190228", "2019.02.28", {"S0001", "S0002", "E0001"}, 5, qty, value, vat, gross});
}

TEST_F(SalesEvalHistory, FootersOfTheInvoiceLinesEqualHandSumsToTheFiller) {
  // Forint lines: the value as it stands, the VAT of each line to whole forints; euro lines: the
  // forint value, no VAT, the gross the forint value. The storno's lines are not listed.
  const rt::Date from = rt::Date::fromYmd(2025, 1, 10), to = rt::Date::fromYmd(2025, 2, 20);
  double qty = 0, value = 0, vat = 0, gross = 0;
  bool credit = false, euro = false;
  for (const auto& [inv, line] : history_.linesOf([&](const testing::SoldInvoice& i) {
         return !i.storno && !(i.performed < from) && !(to < i.performed);
       })) {
    const double huf = rt::roundHalfAway(inv->forintValue(*line), 2);
    const double lineVat = inv->rate > 0 ? 0 : rt::roundHalfAway(huf * line->vatPercent / 100, 0);
    qty = rt::money::add(qty, line->quantity);
    value = rt::money::add(value, huf);
    vat = rt::money::add(vat, lineVat);
    gross = rt::money::add(gross, rt::roundHalfAway(huf + lineVat, 2));
    credit = credit || inv->credit;
    euro = euro || inv->rate > 0;
  }
  ASSERT_TRUE(credit && euro);
  listAndRead({"20250110", "20250220", "2025.02.20", {}, 0, qty, value, vat, gross});
}


}  // namespace
}  // namespace vab
