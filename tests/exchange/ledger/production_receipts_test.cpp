// The day's production received from the production workbook.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>

#include "db/access/journal_file.h"
#include "db/counters/counters.h"
#include "exchange/ledger/sheet_fixture.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/table/dbf.h"
#include "other_workstation.h"
#include "stock/movements/movement_unit.h"

namespace vab::testing {

namespace fs = std::filesystem;

class ProductionReceipts : public SheetImportTest {
 protected:
  void SetUp() override {
    SheetImportTest::SetUp();
    seedTable("agtor", std::vector<std::vector<std::pair<const char*, Value>>>{
                           {{"ASZAM", Value("KENYER")}, {"ANEV", Value("Kenyér")}, {"AMEE", Value("DB")}},
                           {{"ASZAM", Value("KALACS")}, {"ANEV", Value("Kalács")}, {"AMEE", Value("DB")}},
                           {{"ASZAM", Value("123")}, {"ANEV", Value("Számkód")}, {"AMEE", Value("DB")}}});
    standIn("L_BEEMOZG", [this](rt::Args a) { return Value(consumeKinds.count(int(a[1].numberOr(0))) > 0); });
    standIn("ANYAGOZ", [this](rt::Args a) {
      consumed.push_back({a[1].numberOr(0), std::string(rt::rtrim(a[2].stringOr(""))), a[3].numberOr(0), a[5].stringOr(""),
                          a[9].numberOr(0), a[10].isDate() ? a[10].asDate().dtos() : ""});
      return Value(true);
    });
  }
  void TearDown() override {
    ledger::sheet_imports_detail::setStepHook({});
    table::DbfFile::setWriteHook({});
    SheetImportTest::TearDown();
  }

  // Three sheets: the first with every kind of row the run passes over, the second with an
  // empty A1, the third with one more receipt.
  void dayWorkbook() {
    makeWorkbook(data("napiterm.xlsx"),
                 {{"Hétfő",
                   {{T("KENYER"), T("x"), N(10), N(200)},
                    {T("KALACS"), E(), N(0), N(300)},      // no quantity
                    {T("NINCS"), E(), N(5), N(100)},       // no such article
                    {N(123), E(), N(5), N(100)},           // a number where codes are texts
                    {T("KALACS"), E(), T("5"), N(300)},    // a quantity that is text
                    {T("KALACS"), E(), N(-2), N(300)},     // negative
                    {T("kenyer "), E(), N(1), N(200)},     // another code than KENYER
                    {E(), E(), N(7), N(1)},                // the data end here
                    {T("KENYER"), E(), N(99), N(200)}}},
                  {"Kedd", {{E(), E(), E(), E()}, {T("KENYER"), E(), N(4), N(200)}}},
                  {"Szerda", {{T("KALACS"), E(), N(2.5), N(310.5)}}}});
  }

  static double quantityCell(const std::string& path, unsigned sheet, std::uint32_t row) {
    office::SheetData s;
    EXPECT_EQ(office::readSheet(path, sheet - 1, s), "");
    return s.at(row - 1, 2).number;
  }

  struct Consumed {
    double warehouse;
    std::string article;
    double qty;
    std::string direction;
    double kind;
    std::string date;
    bool operator==(const Consumed&) const = default;
  };
  std::set<int> consumeKinds;
  std::vector<Consumed> consumed;
};

TEST_F(ProductionReceipts, UsableRowsOfEverySheetReceivedAndMarked) {
  dayWorkbook();
  const std::string before = fileBytesOf(data("napiterm.xlsx"));
  ledger::TERMTOFORG();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const auto m = movements();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].kind, 21);
  EXPECT_EQ(m[0].out, 0);
  EXPECT_EQ(m[0].in, 1);
  EXPECT_EQ(m[0].date, "20260316");
  EXPECT_EQ(m[0].article, "KENYER");
  EXPECT_DOUBLE_EQ(m[0].qty, 10);
  EXPECT_DOUBLE_EQ(m[0].price, 200);
  EXPECT_EQ(m[0].voucher, "");
  EXPECT_EQ(m[1].number, 2);
  EXPECT_EQ(m[1].article, "KALACS");
  EXPECT_DOUBLE_EQ(m[1].qty, 2.5);
  EXPECT_DOUBLE_EQ(m[1].price, 310.5);
  EXPECT_DOUBLE_EQ(stockAtFirstWarehouse("KENYER"), 10);
  EXPECT_DOUBLE_EQ(stockAtFirstWarehouse("KALACS"), 2.5);
  EXPECT_TRUE(consumed.empty());
  // One progress window per sheet with data, over its data rows.
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].first, "Termelés adatok feldolgozása");
  EXPECT_EQ(progress[0].second, 1);

  // The copy holds the workbook as it was; napiterm carries the marks, styles kept.
  EXPECT_EQ(fileBytesOf(data("napiter0.xlsx")), before);
  const std::string book = data("napiterm.xlsx");
  EXPECT_EQ(quantityCell(book, 1, 1), 0);
  for (std::uint32_t r : {3u, 4u, 7u, 9u}) EXPECT_NE(quantityCell(book, 1, r), 0) << r;
  EXPECT_EQ(quantityCell(book, 2, 2), 4);
  EXPECT_EQ(quantityCell(book, 3, 1), 0);
  EXPECT_NE(zipPart(book, "xl/worksheets/sheet1.xml").find(R"(<c r="C1" s="3"><v>0</v>)"), std::string::npos);
  EXPECT_FALSE(fs::exists(data("TERMFORG.JRN")));

  // Again: nothing left to take.
  ledger::TERMTOFORG();
  EXPECT_EQ(movements().size(), 2u);
  EXPECT_DOUBLE_EQ(stockAtFirstWarehouse("KENYER"), 10);
}

// With the counter table the receipts take the next numbers of the "FORG" counter, past the
// numbers another station drew meanwhile, and the counter passes them.
TEST_F(ProductionReceipts, NumbersFromTheCounterWhereTheInstallationKeepsOne) {
  rt::publics::set("lKulcsDbf", Value(true));
  for (int i = 0; i < 3; ++i) UJSORSZ(Value("FORG"), Value(1), Value(), Value(true));
  dayWorkbook();
  ledger::TERMTOFORG();
  const auto m = movements();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].number, 4);
  EXPECT_EQ(m[1].number, 5);
  EXPECT_EQ(UJSORSZ(Value("FORG"), Value(1), Value(), Value(false)).numberOr(0), 6);
}

TEST_F(ProductionReceipts, MovementKindFromTheMarkerAndMaterialConsumption) {
  struct Case {
    const char* name;
    const char* marker;  // nullptr: no BEEPMOZG.TXT
    bool consumes;
    double kind;
  };
  const Case cases[] = {
      {"no marker", nullptr, false, 21},
      {"kind 23 with consumption", "23 24 \r\n31 32 \r\n", true, 23},
      {"kind 45 without consumption", "45\r\n", false, 45},
  };
  consumeKinds = {23};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    consumed.clear();
    fs::remove(data("BEEPMOZG.TXT"));
    if (c.marker) std::ofstream(data("BEEPMOZG.TXT")) << c.marker;
    makeWorkbook(data("napiterm.xlsx"), {{"Lap", {{T("KENYER"), E(), N(3), N(150)}}}});
    const size_t before = movements().size();
    ledger::TERMTOFORG();
    const auto m = movements();
    ASSERT_EQ(m.size(), before + 1);
    EXPECT_EQ(m.back().kind, c.kind);
    if (c.consumes) {
      ASSERT_EQ(consumed.size(), 1u);
      EXPECT_EQ(consumed[0], (Consumed{2, "KENYER", 3, "+", c.kind, "20260316"}));
    } else {
      EXPECT_TRUE(consumed.empty());
    }
  }
}

TEST_F(ProductionReceipts, RefusedRunsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"no date", [this] { date = Value(); dayWorkbook(); }, "A dátum megadása kötelező !"},
      {"no workbook", [] {}, "A NAPITERM.XLS nem található !"},
      {"old format",
       [this] {
         // A compound file in the older format: its marks could not be written back.
         std::string head("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
         std::ofstream(data("NAPITERM.XLS"), std::ios::binary) << head << std::string(4096, '\0');
       },
       "A NAPITERM.XLS régi (.xls) formátumú munkafüzet"},
      {"truncated",
       [this] {
         dayWorkbook();
         const std::string whole = fileBytesOf(data("napiterm.xlsx"));
         std::ofstream(data("napiterm.xlsx"), std::ios::binary) << whole.substr(0, whole.size() - 40);
       },
       "napiterm.xlsx nem olvasható be"},
      {"the user leaves", [this] { answers = {"N"}; dayWorkbook(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).rfind("NAPITER", 0) == 0) fs::remove(e.path());
    boxes.clear();
    answers.clear();
    date = Value(rt::Date::fromYmd(2026, 3, 16));
    c.prepare();
    spreadsheetRunning = std::string(c.name) == "the user leaves";
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).rfind("NAPITER", 0) == 0) files[e.path().filename().string()] = fileBytesOf(e.path().string());
    ledger::TERMTOFORG();
    EXPECT_TRUE(movements().empty());
    if (*c.message) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_NE(boxes.back().find(c.message), std::string::npos) << boxes.back();
    }
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()).rfind("NAPITER", 0) == 0) after[e.path().filename().string()] = fileBytesOf(e.path().string());
    EXPECT_EQ(after, files);
    EXPECT_FALSE(fs::exists(data("TERMFORG.JRN")));
  }
}

// A second station starting the run while one runs is told so and receives nothing.
TEST_F(ProductionReceipts, OneStationAtATime) {
  dayWorkbook();
  const std::string lock = data("TERMFORG.LCK");
  OtherWorkstation other([lock] {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd >= 0 && journal::lockFile(fd);
  });
  ASSERT_TRUE(other.took());
  ledger::TERMTOFORG();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "A termelés bevételezés egy másik munkahelyen folyamatban van !");
  EXPECT_TRUE(movements().empty());
  other.release();
  ledger::TERMTOFORG();
  EXPECT_EQ(movements().size(), 2u);
}

// A station killed before each of its table writes, and once more just before the marked
// workbook is saved: the next run finishes what it left, every row is received exactly once and
// the workbook ends marked.
TEST_F(ProductionReceipts, KilledRunFinishedByTheNextNeverPostedTwice) {
  table::workAreas().closeAll();
  const fs::path pristine = dir_ / "PRISTINE";
  fs::create_directories(pristine);
  dayWorkbook();
  for (const auto& e : fs::directory_iterator(data_))
    if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
  const auto restore = [&] {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), data_ / e.path().filename());
  };
  const auto runKilled = [&](int killAt, bool atSave) {
    const pid_t child = ::fork();
    if (child == 0) {
      auto writes = std::make_shared<int>(0);
      if (atSave) {
        ledger::sheet_imports_detail::setStepHook([](const std::string& s) {
          if (s == "save") ::raise(SIGKILL);
        });
      } else {
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::raise(SIGKILL);
        });
      }
      ledger::TERMTOFORG();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  };
  const auto expectWhole = [&] {
    const auto m = movements();
    int kenyer = 0, kalacs = 0;
    for (const Movement& x : m) {
      kenyer += x.article == "KENYER";
      kalacs += x.article == "KALACS";
    }
    EXPECT_EQ(kenyer, 1);
    EXPECT_EQ(kalacs, 1);
    EXPECT_DOUBLE_EQ(stockAtFirstWarehouse("KENYER"), 10);
    EXPECT_DOUBLE_EQ(stockAtFirstWarehouse("KALACS"), 2.5);
    EXPECT_EQ(quantityCell(data("napiterm.xlsx"), 1, 1), 0);
    EXPECT_EQ(quantityCell(data("napiterm.xlsx"), 3, 1), 0);
    EXPECT_FALSE(fs::exists(data("TERMFORG.JRN")));
  };

  {
    SCOPED_TRACE("killed before the save");
    restore();
    ASSERT_TRUE(runKilled(0, true));
    table::workAreas().closeAll();
    EXPECT_TRUE(fs::exists(data("TERMFORG.JRN")));
    EXPECT_EQ(quantityCell(data("napiterm.xlsx"), 1, 1), 10);  // napiterm stays as it was
    EXPECT_EQ(movements().size(), 2u);
    boxes.clear();
    ledger::TERMTOFORG();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "A megszakadt termelés bevételezés befejeződött.");
    expectWhole();
    ledger::TERMTOFORG();
    EXPECT_EQ(movements().size(), 2u);
  }
  int killAt = 1, finished = 0;
  for (; killAt <= 300; ++killAt) {
    SCOPED_TRACE("killed before write " + std::to_string(killAt));
    restore();
    const bool killed = runKilled(killAt, false);
    table::workAreas().closeAll();
    boxes.clear();
    ledger::TERMTOFORG();  // the next run, as another station would start it
    finished += !boxes.empty() && boxes.back() == "A megszakadt termelés bevételezés befejeződött.";
    ledger::TERMTOFORG();  // and one more, which finds nothing left
    expectWhole();
    if (!killed) break;
  }
  EXPECT_GT(killAt, 3);
  EXPECT_GT(finished, 3) << "kills that left a run to finish";
  EXPECT_LE(killAt, 300) << "the sweep reached a run that was not killed";
}

}  // namespace vab::testing
