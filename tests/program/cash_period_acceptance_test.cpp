// A cash period closed as the cashier meets it, over a data directory made by `vab --create-data`
// on Monday 4 March 2024 with the finance part present ("PENZUGY.TXT"): a forint desk and a EUR
// desk, 40 vouchers over five days (27 February to 2 March, the leap day among them), the forint
// desk last closed on 26 February at 5,000.00. The closing by date from its menu row on its real
// form, desk 1 chosen: the start the day after the last closing, the end today; the cash book it
// prints goes into a PDF whose day totals, day balances, average of the daily balances, opening
// and closing stock equal the sums made by hand here; python3-dbf reads the register's record.
// Then, each from its menu row: a receipt dated inside the closed period is refused in its window;
// the desks' balances and their F4 agree with the closing; F9 in the register deletes the closing
// and the reopened period takes the receipt's date. Apart, the first receipt printed with F6 of
// the voucher view in two copies on a character printer whose port writes into a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "finance/cash/voucher_window.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }

// Fillér to "1,234.56" (the cash book's amount picture).
std::string money(int64_t cents) {
  const bool negative = cents < 0;
  const int64_t a = negative ? -cents : cents;
  std::string whole = std::to_string(a / 100);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02d", static_cast<int>(a % 100));
  return (negative ? "-" : "") + whole + "." + frac;
}

// Fillér as python3-dbf prints a float: "5000.0", "1234.5", "1234.56".
std::string pyNumber(int64_t cents) {
  std::string frac = std::to_string(cents % 100);
  if (frac.size() < 2) frac = "0" + frac;
  if (frac[1] == '0') frac.resize(1);
  return std::to_string(cents / 100) + "." + frac;
}

// UTF-8 text as code page 852 writes it (the letters of these texts).
std::string cp852(const std::string& utf8) {
  static const std::vector<std::pair<std::string, char>> letters{
      {"á", '\xa0'}, {"é", '\x82'}, {"í", '\xa1'}, {"ó", '\xa2'}, {"ö", '\x94'}, {"ő", '\x8b'}, {"ú", '\xa3'},
      {"ü", '\x81'}, {"ű", '\xfb'}, {"Á", '\xb5'}, {"É", '\x90'}, {"Ö", '\x99'}, {"Ü", '\x9a'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool done = false;
    for (const auto& [u, c] : letters)
      if (utf8.compare(i, u.size(), u) == 0) {
        out += c;
        i += u.size();
        done = true;
        break;
      }
    if (!done) out += utf8[i++];
  }
  return out;
}

struct Acc82Voucher {
  int64_t number;
  char kind;  // B receipt, K expense
  rt::Date date;
  int64_t cents;
  int desk;
};

class Acc82CashPeriod : public testing::FinanceDeskTest {
 protected:
  static constexpr int64_t kOpening = 500000;  // 5,000.00 at the close of 26 February

  void SetUp() override {
    begin("vab-accept-cash-period", 2024, 3, 4);
    ASSERT_NO_FATAL_FAILURE(newFinanceFirm());
    // The desks, persons and cash-flow titles an installation keeps, made where the start-up left them out.
    makeMissingTables({"PENZTAR", "SZEMELY", "KPJC"});
    testing::seedFields("szemely", {{{"SZKOD", Value(1)}, {"SZNEV", Value("Kovács Anna")}, {"SZJOG", Value("KEUP")}}});
    testing::seedFields("kpjc", {{{"KPJCKOD", Value("100")}, {"KPJCNEV", Value("Áru eladás")}, {"KPFOK", Value("911")}}});
    testing::seedFields("penztar", {{{"PTKOD", Value(1)}, {"PTNEV", Value("Házipénztár")}, {"PTFOK", Value("381")}, {"PTDEV", Value("HUF")}},
                                    {{"PTKOD", Value(2)}, {"PTNEV", Value("Valutapénztár")}, {"PTFOK", Value("382")}, {"PTDEV", Value("EUR")},
                                     {"PTDEVSZ", Value::number(390, 5)}}});
    // Five days of eight vouchers: six of the forint desk (receipts, every third an expense), two of the EUR desk.
    const rt::Date first = rt::Date::fromYmd(2024, 2, 27);
    int64_t n1 = 2024100001, n2 = 2024200001;
    for (int d = 0; d < 5; ++d)
      for (int i = 0; i < 8; ++i) {
        Acc82Voucher v;
        v.date = first + d;
        if (i < 6) {
          v.desk = 1;
          v.number = n1++;
          v.kind = i % 3 == 2 ? 'K' : 'B';
          v.cents = v.kind == 'B' ? 100000 + 2550 * d + 1001 * i : 60000 + 1337 * d + 45 * i;
        } else {
          v.desk = 2;
          v.number = n2++;
          v.kind = i == 6 ? 'B' : 'K';
          v.cents = v.kind == 'B' ? 20000 + 125 * d : 5000 + 33 * d;
        }
        vouchers_.push_back(v);
      }
    std::vector<std::vector<std::pair<const char*, Value>>> heads, items;
    for (const auto& v : vouchers_) {
      heads.push_back({{"PTSZAM", Value(v.number)},
                       {"PTKIBE", Value(std::string(1, v.kind))},
                       {"PTDATUM", Value(v.date)},
                       {"PTOSSZEG", Value::number(static_cast<double>(v.cents) / 100, 2)},
                       {"PTPENZTKOD", Value(v.desk)},
                       {"PTDEVNEM", Value(v.desk == 1 ? "HUF" : "EUR")},
                       {"PTDSZORZ", Value::number(v.desk == 1 ? 0 : 390, 5)}});
      items.push_back({{"PTTSOR", Value(v.number)},
                       {"PTTTETEL", Value(1)},
                       {"PTTFOKSZ", Value(v.kind == 'B' ? "911" : "521")},
                       {"PTTSZOVEG", Value(v.kind == 'B' ? "Eladás" : "Anyag")},
                       {"PTTOSSZEG", Value::number(static_cast<double>(v.cents) / 100, 2)}});
    }
    testing::seedFields("ptarfej", heads);
    testing::seedFields("ptartet", items);
    testing::seedFields("pnaplo", {{{"PNDATUM", Value(rt::Date::fromYmd(2024, 2, 1))}, {"PNZDATUM", Value(rt::Date::fromYmd(2024, 2, 26))},
                                    {"PNNY", Value::number(0, 2)}, {"PNBE", Value::number(5000, 2)}, {"PNKI", Value::number(0, 2)},
                                    {"PNE", Value::number(5000, 2)}, {"PNPENZTAR", Value(1)}, {"PNDEVNEM", Value("HUF")}}});
    table::workAreas().closeAll();
    // The finance tables opened again as the program's start opens them: two desks now.
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
    ASSERT_TRUE(rt::publics::get("lTobbPenzt").logicalOr(false));
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("nTphKod", Value(1));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nRogz", Value(1));
    desk_.open();
  }
  void restore() override {
    setSaveDialog({});
    if (ports_) print::setPortResolver(ports_);
  }



  std::vector<Acc82Voucher> vouchers_;
  print::PortResolver ports_;
};

TEST_F(Acc82CashPeriod, ForintDeskClosedByDateWithItsCashBookInAPdf) {
  // The hand sums of desk 1 from 27 February to today.
  const rt::Date from = rt::Date::fromYmd(2024, 2, 27), to = rt::Date::fromYmd(2024, 3, 4);
  int64_t in = 0, out = 0, running = kOpening, balanceSum = 0;
  std::vector<std::string> dayLines;
  for (rt::Date d = from; d <= to; d = d + 1) {
    int64_t dayIn = 0, dayOut = 0;
    bool any = false;
    for (const auto& v : vouchers_)
      if (v.desk == 1 && v.date == d) {
        any = true;
        (v.kind == 'B' ? dayIn : dayOut) += v.cents;
      }
    in += dayIn;
    out += dayOut;
    running += dayIn - dayOut;
    balanceSum += running;
    if (any) {
      const std::string day = d.dtos().substr(0, 4) + "." + d.dtos().substr(4, 2) + "." + d.dtos().substr(6, 2);
      dayLines.push_back(day + " összesen " + money(dayIn) + " " + money(dayOut));
      dayLines.push_back(day + " egyenleg " + money(running));
    }
  }
  const int64_t days = to.julian() - from.julian() + 1;
  const int64_t average = (balanceSum + days * 50) / (days * 100) * 100;  // to a whole forint, half up (all positive)

  printIntoPdf("cash");
  FunctionThreadRef t = desk_.fromMenu("Pénztárzárás dátum szerint");
  ASSERT_TRUE(t);
  [&] {
    auto choice = nextReading(t, nullptr);
    ASSERT_TRUE(choice) << onTop(t);
    // The desk choice: desk 1 is its first row.
    ASSERT_TRUE(has(allTexts(*choice), "Házipénztár") && has(allTexts(*choice), "Valutapénztár")) << allTexts(*choice);
    gui::test::sendKey(*t, key::Enter);
    auto form = top(t, "Pénztárzárás");
    ASSERT_TRUE(form) << onTop(t);
    const std::vector<std::string> shown = entryTexts(*form);
    ASSERT_EQ(shown.size(), 2u) << allTexts(*form);
    EXPECT_TRUE(shown[0].find("02.27") != std::string::npos) << shown[0];
    EXPECT_TRUE(shown[1].find("03.04") != std::string::npos) << shown[1];
    std::shared_ptr<entry::TdcXget> end;
    ASSERT_TRUE(gui::test::pumpUntil([&] { return (end = focused(*form)) && gui::test::readsInput(*t->task()); }, 30000));
    gui::test::sendKey(end, key::PgDn);
    answer(t, form, "Listát kér a bizonylatokról ?", "N");
    answer(t, form, "A zárás könyvelhető ?", "I");
    answer(t, form, "A pénztárnaplót kinyomtatja ?", "I");
    answer(t, form, "A bizonylatok között legyen elválasztó vonal ?", "N");
  }();
  const std::string text = pdfTextOf(1);
  leave(t);
  ASSERT_FALSE(text.empty()) << onTop(t);
  EXPECT_TRUE(has(text, "Időszaki pénztárjelentés")) << text;
  for (const auto& line : dayLines) EXPECT_TRUE(has(text, line)) << line << "\n" << text;
  EXPECT_TRUE(has(text, "Napi egyenlegek átlaga : " + money(average))) << text;
  EXPECT_TRUE(has(text, "Kezdő pénzkészlet : " + money(kOpening))) << text;
  EXPECT_TRUE(has(text, "Záró pénzkészlet : " + money(kOpening + in - out))) << text;
  EXPECT_TRUE(has(text, "Pénztárellenőrzés")) << text;
  EXPECT_EQ(testing::readBack(dir_, "PNAPLO", "PNDATUM,PNZDATUM,PNNY,PNBE,PNKI,PNE,PNPENZTAR"),
            (std::vector<std::string>{"2024-02-01|2024-02-26|0.0|5000.0|0.0|5000.0|1",
                                      "2024-02-27|2024-03-04|" + pyNumber(kOpening) + "|" + pyNumber(in) + "|" + pyNumber(out) + "|" +
                                          pyNumber(kOpening + in - out) + "|1"}));
  const std::string closing = money(kOpening + in - out);
  {
    SCOPED_TRACE("a receipt inside the closed period");
    FunctionThreadRef v = desk_.fromMenu("Bevételi pénztárbizonylat");
    ASSERT_TRUE(v);
    [&] {
      auto choice = nextReading(v, nullptr);
      ASSERT_TRUE(choice) << onTop(v);
      ASSERT_TRUE(has(allTexts(*choice), "Házipénztár")) << allTexts(*choice);
      gui::test::sendKey(*v, key::Enter);
      auto form = top(v, "Bevételi pénztárbizonylat felvitele");
      ASSERT_TRUE(form) << onTop(v);
      ASSERT_TRUE(testing::fill(v, *form, finance::cash::kDate, "20240301"));
      auto box = nextReading(v, form);
      ASSERT_TRUE(box) << onTop(v);
      EXPECT_TRUE(has(allTexts(*box), "A bizonylat lezárt időszakba esik !")) << allTexts(*box);
      EXPECT_TRUE(has(allTexts(*box), "2024.03.04") || has(allTexts(*box), "24.03.04")) << allTexts(*box);
      gui::test::sendKey(*v, key::Esc);
    }();
    leave(v);
    EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM").size(), vouchers_.size());
  }
  {
    SCOPED_TRACE("the desks' balances and F4");
    FunctionThreadRef b = desk_.fromMenu("Pénztárak egyenlege");
    ASSERT_TRUE(b);
    [&] {
      auto list = top(b, "Pénztárak egyenlege");
      ASSERT_TRUE(list) << onTop(b);
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(grid);
      const std::vector<std::string> rows = testing::rowsOf(*grid, 3);
      ASSERT_EQ(rows.size(), 2u) << allTexts(*list);
      EXPECT_TRUE(has(rows[0], "Házipénztár") && has(rows[0], closing)) << rows[0] << " / " << closing;
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*b->task()); }, 30000));
      gui::test::sendKey(grid, key::fn(4));
      auto turnover = nextReading(b, list);
      ASSERT_TRUE(turnover) << onTop(b);
      EXPECT_TRUE(has(allTexts(*turnover), "forgalma az utolsó zárás után")) << allTexts(*turnover);
      auto g2 = testing::gridOf(*turnover);
      ASSERT_TRUE(g2);
      const std::vector<std::string> since = testing::rowsOf(*g2, 5);
      ASSERT_FALSE(since.empty()) << allTexts(*turnover);
      EXPECT_TRUE(has(since[0], "Utolsó zárás") && has(since[0], "2024.03.04") && has(since[0], closing)) << since[0];
      gui::test::sendKey(*b, key::Esc);
    }();
    leave(b);
  }
  {
    SCOPED_TRACE("the closing deleted from the register");
    FunctionThreadRef r = desk_.fromMenu("Pénztárnapló");
    ASSERT_TRUE(r);
    [&] {
      std::shared_ptr<gui::Window> list, w;
      for (int i = 0; i < 4 && !list; ++i) {
        w = nextReading(r, w);
        ASSERT_TRUE(w) << onTop(r);
        const std::string shown = allTexts(*w);
        if (has(shown, "A törölt zárásokat is listázza ?")) {
          ASSERT_TRUE(gui::test::answer(*r, "N"));
        } else if (testing::gridOf(*w) && has(w->title(), "Pénztárnapló")) {
          list = w;
        } else {
          // The desk choice: desk 1 is its first row.
          ASSERT_TRUE(has(shown, "Házipénztár")) << shown;
          gui::test::sendKey(*r, key::Enter);
        }
      }
      ASSERT_TRUE(list) << onTop(r);
      auto grid = testing::gridOf(*list);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() == 2; })) << allTexts(*list);
      const std::vector<std::string> rows = testing::rowsOf(*grid, 8);
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_TRUE(has(rows[1], "2024.02.27|2024.03.04") && has(rows[1], closing)) << rows[1];
      gui::test::sendKey(grid, key::Down);
      gui::test::sendKey(grid, key::fn(9));
      answer(r, list, "Valóban törölni kívánja  ?", "I");
      auto again = nextReading(r, nullptr);
      ASSERT_TRUE(again) << onTop(r);
      gui::test::sendKey(*r, key::Esc);
    }();
    leave(r);
    EXPECT_EQ(testing::readBack(dir_, "PNAPLO", "PNDATUM,PNZDATUM,PNNY,PNBE,PNKI,PNE,PNPENZTAR"),
              (std::vector<std::string>{"2024-02-01|2024-02-26|0.0|5000.0|0.0|5000.0|1", "2024-02-27|2024-03-04|0.0|0.0|0.0|0.0|1|*"}));
  }
  {
    SCOPED_TRACE("the reopened period takes a receipt dated inside it");
    FunctionThreadRef v = desk_.fromMenu("Bevételi pénztárbizonylat");
    ASSERT_TRUE(v);
    [&] {
      auto choice = nextReading(v, nullptr);
      ASSERT_TRUE(choice) << onTop(v);
      gui::test::sendKey(*v, key::Enter);
      auto form = top(v, "Bevételi pénztárbizonylat felvitele");
      ASSERT_TRUE(form) << onTop(v);
      ASSERT_TRUE(testing::fill(v, *form, finance::cash::kDate, "20240301"));
      // The date is taken: the form reads on with no message over it.
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        return gui::test::readsInput(*v->task()) && testing::focusedField(*form) != finance::cash::kDate;
      }, 30000)) << onTop(v);
      EXPECT_EQ(gui::Window::topWindowOf(*v->task()), form) << onTop(v);
      gui::test::sendKey(*v, key::Esc);
    }();
    leave(v);
    EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM").size(), vouchers_.size());
  }
}

// The first receipt printed from the voucher view with F6 on a character printer (its port a file)
// with two copies ("PBIZDB_P.TXT" 2): its title with its number, the amount in words and the total
// in each copy, the second copy starting at row 34. With one voucher to a sheet ("PBIZDB_L.TXT" 1)
// both copies share the sheet; with the installation's two to a sheet the first copy's slot ends
// at row 36, so the second copy's row 34 is on the next sheet.
TEST_F(Acc82CashPeriod, ReceiptPrintedInTwoCopiesFromTheVoucherView) {
  std::ofstream(dir_ / "PBIZDB_P.TXT", std::ios::binary) << "2";
  printOnCharacterPrinter();
  // The printer on port LPT1 writes into a file of the data directory.
  const std::string out = (dir_ / "lpt1.prn").string();
  ports_ = print::portResolver();
  print::setPortResolver([out](const std::string&) { return std::optional<print::RawTarget>(print::RawTarget::file(out)); });
  struct Case {
    const char* perSheet;  // "PBIZDB_L.TXT", nullptr: none (two to a sheet)
    std::vector<std::pair<size_t, size_t>> copies;  // sheet and row of each copy's first row
  } cases[] = {{"1", {{0, 0}, {0, 34}}}, {nullptr, {{0, 0}, {1, 34}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perSheet ? c.perSheet : "two to a sheet");
    fs::remove(dir_ / "PBIZDB_L.TXT");
    if (c.perSheet) std::ofstream(dir_ / "PBIZDB_L.TXT", std::ios::binary) << c.perSheet;
    fs::remove(out);
    FunctionThreadRef t = desk_.fromMenu("Pénztárbizonylat áttekintés");
    ASSERT_TRUE(t);
    [&] {
      std::shared_ptr<gui::Window> list;
      std::shared_ptr<gui::BrowseControl> grid;
      for (int i = 0; i < 4 && !grid; ++i) {
        auto w = nextReading(t, list);
        ASSERT_TRUE(w) << onTop(t);
        grid = testing::gridOf(*w);
        if (grid && has(w->title(), "Pénztárbizonylat")) break;
        // The desk choice: desk 1 is its first row.
        ASSERT_TRUE(has(allTexts(*w), "Házipénztár")) << allTexts(*w);
        grid = nullptr;
        list = w;
        gui::test::sendKey(*t, key::Enter);
      }
      ASSERT_TRUE(grid) << onTop(t);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return grid->browse().filledRows() > 0; })) << onTop(t);
      const auto rows = testing::rowsOf(*grid, 3);
      ASSERT_FALSE(rows.empty());
      ASSERT_TRUE(has(rows[0], "2024100001")) << ::testing::PrintToString(rows);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return gui::test::readsInput(*t->task()); }, 30000));
      gui::test::sendKey(grid, key::fn(6));
      gui::test::pumpUntil([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 30000);
    }();
    leave(t);
    print::PrinterDevice::close();
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The sheets (a form feed ends one) and their rows.
    std::vector<std::vector<std::string>> sheets(1, std::vector<std::string>(1));
    for (char ch : bytes) {
      if (ch == '\f') sheets.emplace_back(1);
      else if (ch == '\n') sheets.back().emplace_back();
      else if (ch != '\r') sheets.back().back() += ch;
    }
    const std::string title = cp852("2024100001 számú bevételi pénztárbizonylat");
    std::vector<std::pair<size_t, size_t>> firstRows;
    size_t titles = 0, words = 0, totals = 0;
    for (size_t s = 0; s < sheets.size(); ++s)
      for (size_t r = 0; r < sheets[s].size(); ++r) {
        const std::string& l = sheets[s][r];
        if (l.find(cp852("Dátum : 2024.02.27")) != std::string::npos) firstRows.emplace_back(s, r);
        if (l.find(title) != std::string::npos) ++titles;
        if (l.find("Egyezer Forint") != std::string::npos) ++words;
        if (l.find(cp852("Összesen :")) != std::string::npos && l.find("1.000,00") != std::string::npos) ++totals;
      }
    EXPECT_EQ(firstRows, c.copies) << bytes;
    EXPECT_EQ(titles, 2u) << bytes;
    EXPECT_EQ(words, 2u) << bytes;
    EXPECT_EQ(totals, 2u) << bytes;
  }
}

}  // namespace
}  // namespace vab
