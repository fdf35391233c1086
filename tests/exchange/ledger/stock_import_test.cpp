// The article tables and the opening stock rebuilt from the stock workbook.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exchange/ledger/sheet_fixture.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/table/dbf.h"
#include "util/byname.h"

namespace vab::testing {

namespace fs = std::filesystem;

using Fields = std::vector<std::pair<const char*, Value>>;
using Dump = std::vector<std::string>;

class StockImport : public SheetImportTest {
 protected:
  void SetUp() override {
    SheetImportTest::SetUp();
    closeDataDir();
    makeDataDir("sheetimp");
    makeCatalogueTable("RAGTOR", (data_ / "RAGTOR.DBF").string());
    openDataDir();
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("OLD")}, {"ANEV", Value("Régi")}}});
    seedTable("ragtor", std::vector<Fields>{{{"ASZAM", Value("OLDR")}}});
    seedTable("raktar", std::vector<Fields>{{{"RAKSZAM", Value(2)}, {"RASZAM", Value("OLD")}, {"RNYITOKM", Value(5)}}});
  }
  void TearDown() override {
    ledger::sheet_imports_detail::setStepHook({});
    table::DbfFile::setWriteHook({});
    SheetImportTest::TearDown();
  }

  static std::vector<SheetCell> row(std::initializer_list<std::pair<std::uint32_t, SheetCell>> cells) {
    std::vector<SheetCell> r(110);
    for (const auto& [col, cell] : cells) r[col - 1] = cell;
    return r;
  }
  void stockWorkbook() {
    makeWorkbook(data("raktar.xlsx"),
                 {{"Készlet",
                   {row({{8, T("H-CÍMKE")}, {9, N(38)}, {10, T("40 cm")}, {11, T("xl")}, {100, T("100")}}),
                    row({{1, T("nem adat")}}),
                    // group 2 (I on) wins over H; J empty: the size without stock in RAGTOR
                    row({{1, N(1)}, {2, T("ING")}, {3, T("Ing")}, {5, T("e")}, {6, T("5")}, {7, T("g  ")}, {8, N(9)}, {9, N(2)}}),
                    row({{1, N(2)}, {2, T("NAD")}, {3, T("Nadrág")}, {6, T("X")}, {8, N(4)}}),  // group 1: column H
                    row({{1, N(9)}, {3, T("nincs B")}, {9, N(7)}}),                               // no column B
                    row({{1, N(1)}, {2, T("ING")}, {3, T("Ing")}, {6, T("5")}, {9, N(3)}}),         // the same size again
                    row({{1, N(3)}, {2, T("SAP")}, {3, T("Sapka")}, {6, T("Y")}, {72, N(2)}, {100, N(1)}}),  // group 3 over 4
                    row({{1, N(4)}, {2, T("ÜRES")}, {3, T("Üres")}})}}});                         // no quantity at all
  }

  static Dump dump(const char* desc) {
    Dump out;
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::string line;
      for (int f = 1; f <= w->fieldCount(); ++f) line += util::callIfExists("DATATOSTR", {w->fieldGet(f)}).stringOr("?") + "|";
      out.push_back(line);
    }
    DB_IO(rt::publics::get(desc), DBIO_CLOSE);
    return out;
  }
  static Value get(const char* desc, const std::string& code, const char* field) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w->seek(Value(rt::padr(code, 14)), false)) return Value("<missing>");
    return w->fieldGet(field);
  }
  std::vector<Dump> all() { return {dump("agtor"), dump("ragtor"), dump("raktar")}; }
  int leftovers() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data_)) {
      const std::string name = e.path().filename().string();
      n += name.rfind("~RIFO", 0) == 0 || name == "RIFOPEHR.JRN";
    }
    return n;
  }
};

const char* const kShirt38 = "   1-ING-5-38";

TEST_F(StockImport, TablesRebuiltFromTheWorkbookAndTheSameTwice) {
  stockWorkbook();
  ledger::RIFOPEHRAK();
  ASSERT_EQ(boxes.size(), 1u);  // the question only
  EXPECT_NE(boxes[0].find("Folytatható ?"), std::string::npos);
  EXPECT_EQ(get("agtor", "OLD", "ANEV").stringOr(""), "<missing>");
  EXPECT_EQ(get("ragtor", "OLDR", "ASZAM").stringOr(""), "<missing>");
  struct Want {
    const char* table;
    std::string code;
    const char* field;
    std::string value;
  };
  const Want want[] = {
      {"agtor", kShirt38, "ANEV", "Ing"},        {"agtor", kShirt38, "AMEE", "DB"},
      {"agtor", kShirt38, "AFOKSZ", "91"},       {"agtor", kShirt38, "AAFA", "27"},
      {"agtor", kShirt38, "ACSOP", "ING-"},      {"agtor", "   2-NAD-X", "ANEV", "Nadrág"},
      {"agtor", "   3-SAP-Y", "ANEV", "Sapka"},  {"ragtor", "   1-ING-5-40", "ANEV", "Ing"},
      {"ragtor", "   1-ING-5-XL", "ANEV", "Ing"}, {"ragtor", "   1-ING-5", "ANEV", "Ing"},
      {"agtor", "   2-NAD-X-H-CÍMKE", "ANEV", "<missing>"}, {"agtor", "   4-ÜRES-", "ANEV", "<missing>"},
      {"ragtor", "   9--", "ANEV", "<missing>"},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(std::string(w.table) + " " + w.code + " " + w.field);
    EXPECT_EQ(std::string(rt::rtrim(get(w.table, w.code, w.field).stringOr(""))), w.value);
  }
  // The text label "40 cm" keeps the blank before its unit: the code ends "-40 ".
  EXPECT_EQ(std::string(rt::rtrim(get("ragtor", "   1-ING-5-40 ", "ASZAM").stringOr(""))), "   1-ING-5-40");
  const Dump stock = dump("raktar");
  ASSERT_EQ(stock.size(), 3u);
  auto opening = [&](const std::string& code) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      if (std::string(rt::rtrim(w->fieldGet(2).stringOr(""))) == code && w->fieldGet(1).numberOr(0) == 1) return w->fieldGet(3).numberOr(0);
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(opening(kShirt38), 5);
  EXPECT_DOUBLE_EQ(opening("   2-NAD-X"), 4);
  EXPECT_DOUBLE_EQ(opening("   3-SAP-Y"), 2);
  EXPECT_EQ(fileBytesOf(data("Raktar.TXT")), "   1\t     2\r\n   2\t     4\r\n   1\t     3\r\n   3\t     2\r\n\r\nMind\t    11");
  for (const char* backup : {"AGTOR.BAK", "RAGTOR.BAK", "RAKTAR.BAK"}) EXPECT_TRUE(fs::exists(data(backup))) << backup;
  EXPECT_EQ(leftovers(), 0);

  const auto first = all();
  ledger::RIFOPEHRAK();
  EXPECT_EQ(all(), first);
}

TEST_F(StockImport, VatCodeBeforeTwentyTwelve) {
  rt::clock::setFixedLocal(2011, 12, 31, 9);
  stockWorkbook();
  ledger::RIFOPEHRAK();
  EXPECT_EQ(get("agtor", kShirt38, "AAFA").stringOr(""), "25");
}

TEST_F(StockImport, RefusedOrLeftRunsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"no workbook", [] {}, "A RAKTAR.XLS nem található !"},
      {"the user says no", [this] { stockWorkbook(); answers = {"N"}; }, "Folytatható ?"},
      {"truncated", [this] {
         stockWorkbook();
         const std::string whole = fileBytesOf(data("raktar.xlsx"));
         std::ofstream(data("raktar.xlsx"), std::ios::binary) << whole.substr(0, whole.size() - 100);
       },
       "raktar.xlsx nem olvasható be"},
      // A numeric column F is written in ten places: the code no longer fits the field.
      {"code too long", [this] {
         makeWorkbook(data("raktar.xlsx"), {{"Készlet", {row({{9, N(38)}}), row({}), row({{1, N(1)}, {2, T("ING")}, {6, N(5)}, {9, N(2)}})}}});
       },
       "3. sorának cikkszáma nem fér el a cikkszám mezőben:|   1-ING-         5-38|"},
  };
  const auto before = all();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data("raktar.xlsx"));
    boxes.clear();
    answers.clear();
    c.prepare();
    ledger::RIFOPEHRAK();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(c.message), std::string::npos) << boxes.back();
    EXPECT_EQ(all(), before);
    EXPECT_FALSE(fs::exists(data("Raktar.TXT")));
    EXPECT_EQ(leftovers(), 0);
  }
}

// A station killed before each of its table writes and between the swaps: the tables stand as
// they were or, once a swap was made, wholly as the workbook gives them after the next start.
TEST_F(StockImport, KilledRunLeavesTheOldTablesOrTheNewOnesWhole) {
  stockWorkbook();
  table::workAreas().closeAll();
  const fs::path pristine = dir_ / "PRISTINE";
  fs::create_directories(pristine);
  for (const auto& e : fs::directory_iterator(data_))
    if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
  const auto restore = [&] {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), data_ / e.path().filename());
  };
  const auto old = all();
  ledger::RIFOPEHRAK();
  const auto fresh = all();
  ASSERT_NE(fresh, old);
  const auto runKilled = [&](int killAt, const char* step) {
    const pid_t child = ::fork();
    if (child == 0) {
      auto writes = std::make_shared<int>(0);
      if (step) {
        ledger::sheet_imports_detail::setStepHook([step, writes, killAt](const std::string& s) {
          if (s == step && ++*writes == killAt) ::raise(SIGKILL);
        });
      } else {
        table::DbfFile::setWriteHook([writes, killAt] {
          if (++*writes == killAt) ::raise(SIGKILL);
        });
      }
      ledger::RIFOPEHRAK();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  };
  const auto settled = [&](bool swapped) {
    table::workAreas().closeAll();
    answers = {"N"};  // the next start is left at the question: only what the kill left is settled
    ledger::RIFOPEHRAK();
    EXPECT_EQ(all(), swapped ? fresh : old);
    EXPECT_EQ(leftovers(), 0);
  };
  {
    SCOPED_TRACE("killed before the swaps");
    restore();
    ASSERT_TRUE(runKilled(1, "swap"));
    settled(false);
  }
  for (int n : {1, 2}) {
    SCOPED_TRACE("killed after swap " + std::to_string(n));
    restore();
    ASSERT_TRUE(runKilled(n, "swapped"));
    settled(true);
  }
  int killAt = 1;
  for (; killAt <= 400; ++killAt) {
    SCOPED_TRACE("killed before write " + std::to_string(killAt));
    restore();
    const bool killed = runKilled(killAt, nullptr);
    table::workAreas().closeAll();
    answers = {"N"};
    ledger::RIFOPEHRAK();
    const auto now = all();
    EXPECT_TRUE(now == old || now == fresh);
    // Then a whole run: the workbook's tables.
    answers.clear();
    ledger::RIFOPEHRAK();
    EXPECT_EQ(all(), fresh);
    EXPECT_EQ(leftovers(), 0);
    if (!killed) break;
  }
  EXPECT_GT(killAt, 3);
  EXPECT_LE(killAt, 400) << "the sweep reached a run that was not killed";
}

}  // namespace vab::testing
