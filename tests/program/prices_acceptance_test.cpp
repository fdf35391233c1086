// Prices as a clerk meets them, over a data directory made as `vab --create-data` makes it, with
// the partner price, partner discount and promotional price tables added, the article "A-1" of
// group 1 at VAT "27", price I 1000 and purchase price 800, and the partner 1 "Teszt Kft.".
// The program's menus start the partner price grid, the discount entry and the promotional price
// entry in function threads of their own; the real dialogs, grids, cell editors, forms and boxes
// run offscreen and are typed into as the clerk would. The document line entry is not there yet:
// a line function of this test stands in for it, asking the price and the discount as it will.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;

rt::Date day(int m, int d) { return rt::Date::fromYmd(2024, m, d); }

class PricesAcceptance : public ::testing::Test {
 protected:
  using FunctionThreadRef = testing::FunctionThreadRef;

  void SetUp() override {
    gui::test::app();
    // The processing log and the menu rights are found afresh in this data directory.
    proclog_detail::reset();
    dispatch_detail::reset();
    rt::clock::setFixedLocal(2024, 6, 10, 12);
    dir_ = testing::freshDir("vab-accept-prices");
    db::createDataDir({dir_.string(), "Demo Kft.", 1});
    // The optional price tables an installation adds.
    testing::addCatalogueTables(dir_, {"PARTAR", "PARTKEDV", "SPECAR"});
    testing::useWorkDir(dir_);
    testing::startIn(dir_);
    rt::callFunction("FILES");
    testing::seedFields("arucsop", {{{"ACSOPKOD", Value("1")}, {"ACSOPNEV", Value("Első csoport")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A-1")}, {"ANEV", Value("Próba áru")}, {"AMEE", Value("db")}, {"AAFA", Value("27")},
                                   {"AAR1", Value::number(1000, 2)}, {"ACSOP", Value("1")}, {"AELSZAR", Value::number(800, 2)}}});
    testing::seedFields("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}}});
    testing::seedFields("Fado", {{{"FAKOD", Value("27")}, {"FASZAZ", Value::number(27, 2)}}});
    // The start-up again, now that the discount table's group columns have their group.
    table::workAreas().closeAll();
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {Value(true), Value(0), Value(0)});
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }

  void TearDown() override {
    desk_.close();
    table::workAreas().closeAll();
    proclog_detail::reset();
    dispatch_detail::reset();
    ::unsetenv("VAB_WORK_DIR");
    rt::clock::setFixed(std::nullopt);
    fs::remove(dir_ / "SZEKEREK.TXT");
    rt::callFunction("SETKEREKIT");
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
  }

  // The rows of a table file as texts: dates as yyyymmdd, numbers with their decimals.
  std::vector<std::vector<std::string>> rowsOf(const std::string& file) {
    table::OpenSpec spec;
    spec.file = (dir_ / (file + ".DBF")).string();
    spec.alias = "READBACK";
    const int n = table::workAreas().use(spec, table::workAreas().freeArea());
    table::WorkArea* w = table::workAreas().area(n);
    std::vector<std::vector<std::string>> out;
    const auto fields = w->structure();
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      std::vector<std::string> row;
      for (int f = 1; f <= w->fieldCount(); ++f) {
        const Value v = w->fieldGet(f);
        const auto& def = fields[static_cast<size_t>(f - 1)];
        row.push_back(v.isDate()      ? v.asDate().dtos()
                      : v.isNumeric() ? std::string(rt::alltrim(rt::str(v.asNumber(), def.len, def.dec)))
                                      : std::string(rt::rtrim(v.stringOr(""))));
      }
      out.push_back(row);
    }
    table::workAreas().close(n);
    return out;
  }

  // The thread's top window once its title holds `title` and the thread reads.
  static std::shared_ptr<gui::Window> top(const FunctionThreadRef& t, const std::string& title) {
    std::shared_ptr<gui::Window> w;
    const bool ok = gui::test::pumpUntil([&] {
      w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
      return w && w->isVisible() && w->title().find(title) != std::string::npos;
    }, 15000);
    return ok && gui::test::waitReading(*t, 15000) ? w : nullptr;
  }
  static std::vector<std::shared_ptr<entry::TdcXget>> fieldsOf(gui::Control& w) {
    std::vector<std::shared_ptr<entry::TdcXget>> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.push_back(x);
    return out;
  }
  // Types into an entry once it has the focus, and leaves it with `leave`.
  static bool type(const FunctionThreadRef& t, const std::shared_ptr<entry::TdcXget>& f, const std::string& text, int leave) {
    if (!gui::test::pumpUntil([&] { return f->hasFocus(); }, 10000) || !gui::test::waitReading(*t, 10000)) return false;
    if (!text.empty()) gui::test::sendKeys(f, text);
    gui::test::sendKey(f, leave);
    return true;
  }
  // The cell editor the grid opens on its current cell.
  static std::shared_ptr<entry::TdcXget> cellEditor(const FunctionThreadRef& t, gui::Window& w,
                                                    const std::shared_ptr<entry::TdcXget>& not_ = nullptr) {
    std::shared_ptr<entry::TdcXget> e;
    gui::test::pumpUntil([&] {
      for (auto& f : fieldsOf(w))
        if (f != not_ && !f->destroyed() && f->hasFocus()) e = f;
      return e != nullptr;
    }, 10000);
    return e && gui::test::waitReading(*t, 10000) ? e : nullptr;
  }
  static std::string cell(gui::Browse& b, int row, int col) { return std::string(rt::alltrim(b.cellText(row, col))); }

  fs::path dir_;
  testing::ProgramDesk desk_;
};

TEST_F(PricesAcceptance, PartnerPriceAndGroupDiscountReachTheLineAndItsStoredValues) {
  // The partner price grid from the menu: partner 1, from today to 30 days on.
  auto t = desk_.fromMenu("Partner ártábla rögzítés");
  ASSERT_TRUE(t);
  auto dialog = top(t, "Partner ártábla rögzítés");
  ASSERT_TRUE(dialog) << t->lastError();
  auto f = fieldsOf(*dialog);
  ASSERT_GE(f.size(), 3u);  // partner, first day, last day[, currency], article group
  ASSERT_TRUE(type(t, f[0], "1", key::Enter));
  ASSERT_TRUE(type(t, f[1], "20240610", key::Enter));
  ASSERT_TRUE(type(t, f[2], "20240710", key::PgDn));

  // A-1 without a price yet; its own price I is 25 % over the purchase price.
  auto gridWin = top(t, "Teszt Kft. partner árjegyzéke");
  ASSERT_TRUE(gridWin) << t->lastError();
  auto grid = testing::gridOf(*gridWin);
  ASSERT_TRUE(grid);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; }));
  EXPECT_EQ(cell(b, 1, 1), "A-1");
  EXPECT_EQ(cell(b, 1, 2), "0.00");
  EXPECT_EQ(cell(b, 1, 6), "25.00");  // "HK %"
  // 950 typed into the price: the margin of the partner price follows.
  gui::test::sendKey(grid, key::Right);
  gui::test::sendKey(grid, key::Enter);
  auto price = cellEditor(t, *gridWin);
  ASSERT_TRUE(price) << t->lastError();
  gui::test::sendKeys(price, "950");
  gui::test::sendKey(price, key::Enter);
  // The editor goes on to the margin cell; left as it is.
  auto margin = cellEditor(t, *gridWin, price);
  ASSERT_TRUE(margin) << t->lastError();
  gui::test::sendKey(margin, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return cell(b, 1, 2) == "950.00" && cell(b, 1, 3) == "18.75"; }))
      << cell(b, 1, 2) << " / " << cell(b, 1, 3);
  ASSERT_TRUE(gui::test::waitReading(*t, 10000));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return w && w != gridWin && gui::test::readsInput(*t->task());
  }, 10000));
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000)) << t->lastError();
  EXPECT_EQ(rowsOf("PARTAR"), (std::vector<std::vector<std::string>>{{"1", "A-1", "950.00", "20240610", "", "20240710"}}));

  // The group discount from the menu: 10 % for partner 1 on group 1; the next empty form ends it.
  t = desk_.fromMenu("Partner kedvezmény rögzítés");
  ASSERT_TRUE(t);
  auto form = top(t, "Kedvezmény adat");
  ASSERT_TRUE(form) << t->lastError();
  f = fieldsOf(*form);
  ASSERT_GE(f.size(), 2u);  // partner, group 1
  ASSERT_TRUE(type(t, f[0], "1", key::Enter));
  ASSERT_TRUE(type(t, f[1], "10", key::PgDn));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return rowsOf("PARTKEDV").size() == 1; }, 10000)) << t->lastError();
  // The next new row's form, once the first one has gone.
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return w && w != form && w->title().find("Kedvezmény adat") != std::string::npos;
  }, 15000));
  ASSERT_TRUE(gui::test::waitReading(*t, 15000));
  gui::test::sendKey(*t, key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000)) << t->lastError();
  EXPECT_EQ(rowsOf("PARTKEDV"), (std::vector<std::vector<std::string>>{{"1", "10.00"}}));

  // The document line as line entry will take it: the partner price valid today with its last
  // day, the group discount preset, then 3 pieces on a domestic invoice.
  std::vector<Value> ask{Value(1), Value("A-1"), Value(rt::clock::today()), Value("   ")};
  const Value offered = rt::callFunction("PARTARVAN", rt::Args(std::span<Value>(ask)));
  EXPECT_EQ(offered.numberOr(0), 950);
  EXPECT_EQ(ask[2].isDate() ? ask[2].asDate() : rt::Date(), day(7, 10));
  ASSERT_FALSE(FILEPATH("PARTKEDV.DBF").empty());
  const double preset = rt::callFunction("PARTKEDVAD", {Value(1), Value("A-1")}).numberOr(0);
  EXPECT_EQ(preset, 10);
  {
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet")));
    rt::PrivateScope form;
    form.declare("aGet", Value::array({Value("2024/00001"), Value(1), Value("A-1"), Value::number(3, 2), offered,
                                       Value::number(preset, 1)}));
    std::vector<Value> header(25);
    header[18] = Value("   ");
    form.declare("aFejGet", Value::array(std::move(header)));
    form.declare("nFejEngPos", Value(0));
    auto at = [](const char* text) { return rt::macroEval(text).numberOr(-1); };
    EXPECT_DOUBLE_EQ(at("GKEREKAR()"), 855.0);
    EXPECT_DOUBLE_EQ(at("GNETAR()"), 2565.0);
    EXPECT_DOUBLE_EQ(at("GBRUTTOSZAM(0,,,BELFSZROGZ())"), 693);
    EXPECT_DOUBLE_EQ(at("GBRUTTOSZAM(1,,,BELFSZROGZ())"), 3258.0);
    // The same line on an EUR invoice: the unit price to the foreign decimals.
    form.declare("aFejGet", Value::array({Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                                          Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value("EUR")}));
    EXPECT_DOUBLE_EQ(at("GKEREKAR()"), 855.00);
  }
  table::workAreas().closeAll();

  // Stored: the line, the same line on an EUR invoice, and a line at 99.94.
  testing::seedFields("szlafej", {{{"SZAMLSZAM", Value("2024/00001")}, {"SZALLDAT", Value(rt::clock::today())}, {"VEVOKOD", Value(1)}},
                                  {{"SZAMLSZAM", Value("2024/00002")}, {"SZALLDAT", Value(rt::clock::today())}, {"VEVOKOD", Value(1)},
                                   {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value::number(400, 5)}},
                                  {{"SZAMLSZAM", Value("2024/00003")}, {"SZALLDAT", Value(rt::clock::today())}, {"VEVOKOD", Value(1)}}});
  auto line = [&](const char* number, double qty, double unit, double discount) {
    return testing::FieldValues{{"SZAMLSZM", Value(number)}, {"TETSZ", Value(1)},           {"CIKKSZAM", Value("A-1")},
               {"ELMENNY", Value::number(qty, 2)}, {"ELEGYSAR", Value::number(unit, 2)}, {"ARENGEDM", Value::number(discount, 1)},
               {"SZTAFA", Value("27")}};
  };
  testing::seedFields("szlatet", {line("2024/00001", 3, 950, preset), line("2024/00002", 3, 950, preset), line("2024/00003", 1, 99.94, 0)});

  // The stored lines in a browse whose columns are the line arithmetic, as the lists have them.
  auto browseLines = [&](std::vector<std::vector<std::string>>& shown) {
    auto th = std::make_shared<THREAD_R>();
    th->start([] {
      const Value desc = rt::publics::get("szlatet");
      if (!DBSELECT(desc, Value(false), Value(1))) return;
      table::workAreas().currentArea()->goTop();
      auto col = [](const char* heading, const char* block) {
        return Value::array({Value(heading), Value(rt::macroBlock(block)), Value("C")});
      };
      const Value cols = Value::array({Value(1), col("Egységár", "{|| Str(KEREKAR(),11,2)}"), col("Nettó", "{|| Str(NETAR(),11,2)}"),
                                       col("ÁFA", "{|| BRUTTOSZAM(0)}"), col("Bruttó", "{|| BRUTTOSZAM(1)}")});
      rt::callFunction("KODBROWSE", {desc, Value::array({Value(1), Value(1), Value(20), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                     Value::array({Value("Számla tételek"), Value("Kilép:Esc")}), cols});
      DB_IO(desc, DBIO_CLOSE);
    });
    auto w = top(th, "Számla tételek");
    ASSERT_TRUE(w) << th->lastError();
    auto g = testing::gridOf(*w);
    ASSERT_TRUE(g);
    ASSERT_TRUE(gui::test::pumpUntil([&] { return g->browse().filledRows() == 3; }));
    shown.clear();
    for (int r = 1; r <= 3; ++r) {
      std::vector<std::string> row;
      for (int c = 1; c <= 5; ++c) row.push_back(cell(g->browse(), r, c));
      shown.push_back(row);
    }
    gui::test::sendKey(g, key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 15000)) << th->lastError();
  };
  std::vector<std::vector<std::string>> shown;
  browseLines(shown);
  // The EUR line's VAT to the currency's decimals, as its entry showed it.
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"2024/00001", "855.00", "2565.00", "693.00", "3258.00"},
                                                          {"2024/00002", "855.00", "2565.00", "692.55", "3257.55"},
                                                          {"2024/00003", "99.90", "99.90", "27.00", "126.90"}}));

  // Whole forints for domestic unit prices, from the next start.
  std::ofstream(dir_ / "SZEKEREK.TXT", std::ios::binary) << "0\r\n";
  browseLines(shown);
  EXPECT_EQ(shown[2][1], "99.90") << "read at the start only";
  table::workAreas().closeAll();
  rt::callFunction("SETKEREKIT");
  browseLines(shown);
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"2024/00001", "855.00", "2565.00", "693.00", "3258.00"},
                                                          {"2024/00002", "855.00", "2565.00", "692.55", "3257.55"},
                                                          {"2024/00003", "100.00", "100.00", "27.00", "127.00"}}));
}

TEST_F(PricesAcceptance, APromotionForThirtyDaysShowsNinePriceLinesInTheArticleForm) {
  // The promotional prices from the menu: every group, from today to 30 days on, price I 900.
  auto t = desk_.fromMenu("Akciós ártábla rögzítés");
  ASSERT_TRUE(t);
  auto dialog = top(t, "Akciós ártábla rögzítés");
  ASSERT_TRUE(dialog) << t->lastError();
  auto f = fieldsOf(*dialog);
  ASSERT_EQ(f.size(), 3u);  // group, first day, last day
  // Enter in the empty group entry would open its picker: Tab leaves it empty.
  ASSERT_TRUE(type(t, f[0], "", key::Tab));
  ASSERT_TRUE(type(t, f[1], "20240610", key::Enter));
  ASSERT_TRUE(type(t, f[2], "20240710", key::PgDn));

  auto gridWin = top(t, "Akciós árjegyzék karbantartás");
  ASSERT_TRUE(gridWin) << t->lastError();
  auto grid = testing::gridOf(*gridWin);
  ASSERT_TRUE(grid);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() == 1; }));
  EXPECT_EQ(cell(b, 1, 1), "A-1");
  // Prices III, IV, I, II: price I is the fifth column.
  for (int i = 0; i < 4; ++i) gui::test::sendKey(grid, key::Right);
  gui::test::sendKey(grid, key::Enter);
  auto price = cellEditor(t, *gridWin);
  ASSERT_TRUE(price) << t->lastError();
  gui::test::sendKeys(price, "900");
  gui::test::sendKey(price, key::Enter);
  auto second = cellEditor(t, *gridWin, price);
  ASSERT_TRUE(second) << t->lastError();
  gui::test::sendKey(second, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return cell(b, 1, 5) == "900.00"; })) << cell(b, 1, 5);
  ASSERT_TRUE(gui::test::waitReading(*t, 10000));
  gui::test::sendKey(grid, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] {
    auto w = t->task() ? gui::Window::topWindowOf(*t->task()) : nullptr;
    return w && w != gridWin && gui::test::readsInput(*t->task());
  }, 10000));
  ASSERT_TRUE(gui::test::answer(*t, "I"));
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 15000)) << t->lastError();
  EXPECT_EQ(rowsOf("SPECAR"),
            (std::vector<std::vector<std::string>>{{"A-1", "20240610", "20240710", "900.00", "0.00", "0.00", "0.00"}}));

  // The article form in view; F6 shows its prices: four sale prices, the period, four promotional.
  auto th = std::make_shared<THREAD_R>();
  th->start([] { rt::callFunction("AGTOR_KARB", {Value(rt::padr("A-1", 14)), Value(4)}); });
  auto articleForm = top(th, "");
  ASSERT_TRUE(articleForm) << th->lastError();
  gui::test::sendKey(*th, key::fn(6));
  auto prices = top(th, "Árlista");
  ASSERT_TRUE(prices) << th->lastError();
  // The lines without their blanks: the sale prices, the period, the promotional prices.
  std::vector<std::string> lines;
  for (std::string s : gui::test::texts(*prices)) {
    std::erase(s, ' ');
    if (s.starts_with("Akció") || (s.size() > 2 && s[0] >= '1' && s[0] <= '4' && s[1] == '.')) lines.push_back(s);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"1.1000.00", "2.0.00", "3.0.00", "4.0.00", "Akció(2024.06.10-2024.07.10)", "1.900.00",
                                             "2.0.00", "3.0.00", "4.0.00"}));
  gui::test::sendKey(*th, key::Esc);
  ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*th->task()) != prices; }, 10000));
  for (int i = 0; i < 5 && th->running(); ++i)
    if (!gui::test::pumpUntil([&] { return !th->running(); }, 500)) gui::test::sendKey(*th, key::Esc);
  EXPECT_TRUE(gui::test::waitThreadEnd(*th, 15000));
}

}  // namespace
}  // namespace vab
