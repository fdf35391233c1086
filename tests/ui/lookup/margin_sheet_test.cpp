// The margin table exchanged with a spreadsheet file: the export read back, the import's stored
// margins and recomputed prices with their log, the workbooks it refuses, and the web shop's list.
#include "ui/lookup/margin_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/office/xls_fixture.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "platform/table/python_reader.h"
#include "ui/lookup/lookup_stands.h"

namespace vab::lookup::margin_sheet_test {

using office::SheetCell;
using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

constexpr int kPrice1 = 7, kGroup = 8, kPurchase = 9, kCurrency = 10, kPrice2 = 15, kMargin1 = 24, kRounding = 28;

class MarginSheet : public vab::testing::DataDirTest {
 protected:
  MarginSheet() : DataDirTest("margins", "N", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    stand("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    std::vector<table::FieldDef> f;
    for (int i = 1; i <= kRounding; ++i) f.push_back({"F" + std::to_string(i), 'N', 10, 2});
    f[0] = {"ASZAM", 'C', 6, 0};
    f[1] = {"ANEV", 'C', 20, 0};
    f[kGroup - 1] = {"ACSOP", 'C', 4, 0};
    f[kCurrency - 1] = {"ADEVIZA", 'C', 3, 0};
    for (int k = 0; k < 4; ++k) f[kMargin1 - 1 + k] = {"AHASZON" + std::to_string(k + 1), 'N', 6, 2};
    f[kRounding - 1] = {"AKEREKIT", 'N', 2, 0};
    table::createTable(root_ + "/AGTOR.DBF", f);
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {}, {ix("AGTOR_SZ", "ASZAM")}));
    // number, name, group, purchase price, currency, margin 2, price II
    add("2", "Körte", "A", 800, "HUF", 20, 960);
    add("1", "Alma", "B", 800, "EUR", 20, 960);
    add("3", "Szilva", "A", 0, "HUF", 20, 960);
  }
  void add(const char* no, const char* name, const char* group, double purchase, const char* cur, double m2, double p2) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->append();
    wa->fieldPut(1, Value(rt::padr(no, 6)));
    wa->fieldPut(2, Value(name));
    wa->fieldPut(kGroup, Value(group));
    wa->fieldPut(kPurchase, Value::number(purchase));
    wa->fieldPut(kCurrency, Value(cur));
    wa->fieldPut(kMargin1 + 1, Value::number(m2));
    wa->fieldPut(kPrice2, Value::number(p2));
    wa->fieldPut(kPrice1, Value::number(100));
    wa->unlockAll();
    wa->commit();
  }
  // Field `pos` of article `no`.
  double field(const char* no, int pos) {
    const int a = table::workAreas().use(openSpec(root_ + "/AGTOR.DBF", "LOOK"));
    table::WorkArea* wa = table::workAreas().area(a);
    double v = -1;
    for (uint32_t r = 1; r <= wa->lastRec(); ++r) {
      wa->goTo(r);
      if (rt::rtrim(wa->fieldGet(1).stringOr("")) == no) v = wa->fieldGet(pos).numberOr(-1);
    }
    table::workAreas().close(a);
    return v;
  }
  // A margin workbook: the heading row, then one row per article {number, margins 1-4, rounding};
  // an .xls when `xls`.
  std::string sheet(std::vector<std::vector<SheetCell>> data, std::string a1 = "ASZAM", bool xls = false) {
    std::vector<std::vector<SheetCell>> rows{{SheetCell::str(a1), SheetCell::str("ANEV"), SheetCell::str("x"), SheetCell::str("y"),
                                              SheetCell::str("AHASZON1"), SheetCell::str("anything")}};
    for (auto& d : data) rows.push_back(std::move(d));
    const std::string path = root_ + (xls ? "/in.xls" : "/in.xlsx");
    if (xls) EXPECT_TRUE(office::testing::makeXls(path, "[('S', " + office::testing::pyCells(rows) + ")]"));
    else EXPECT_EQ(office::writeSheetWorkbook(path, "S", rows), "");
    return path;
  }
  static std::vector<SheetCell> row(const char* no, const char* name, SheetCell m2, double rounding = 0) {
    return {SheetCell::str(no), SheetCell::str(name), {}, {}, SheetCell::num(0), m2, SheetCell::num(0), SheetCell::num(0),
            SheetCell::num(rounding)};
  }
  std::string logText() { return bytes(root_ + "/ARVALT.TXT"); }

  // Web shop: prices of articles 1 and 2 and a stock stand-in.
  void prepareShop() {
    const auto setPrices = [](const char* no, double p1, double p3) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
      table::WorkArea* wa = table::workAreas().currentArea();
      ASSERT_TRUE(wa->seek(Value(rt::padr(no, 6)), false));
      ASSERT_TRUE(wa->rlock());
      wa->fieldPut(kPrice1, Value::number(p1));
      wa->fieldPut(16, Value::number(p3));
      wa->unlockAll();
      wa->commit();
    };
    setPrices("1", 1000, 800);
    setPrices("2", 999.99, 700);
    stand("AKTKESZCCE", [](rt::Args a) { return Value::number(a[1].numberOr(0) == 1 && a[3].logicalOr(false) ? 7 : -1); });
  }
  // A product list: a heading, then articles 1, 2 and the unknown 9.
  static std::vector<std::vector<SheetCell>> shopRows() {
    // Columns from 0: AK 36, AL 37, BN 65 .. BR 69, CC 80.
    std::vector<std::vector<SheetCell>> rows(4, std::vector<SheetCell>(81));
    rows[0][0] = SheetCell::str("Cikkszám");
    const char* keys[] = {"1", "2", "9"};
    for (int r = 1; r <= 3; ++r) {
      rows[r][0] = SheetCell::str(keys[r - 1]);
      rows[r][1] = SheetCell::str("leírás");
      for (int c : {36, 37, 65, 66, 67, 68, 80}) rows[r][c] = SheetCell::num(5);
      rows[r][68] = SheetCell::num(44);
    }
    return rows;
  }
  // The list after the update.
  static void checkShop(const std::string& path) {
    office::SheetData s;
    ASSERT_EQ(office::readFirstSheet(path, s), "");
    const auto num = [&s](uint32_t r, uint32_t c) { return s.at(r, c).number; };
    // AL, AK, BN, BO, BP, BQ, BR, CC
    const std::vector<double> want[] = {{1000, 1270, 990, 970, 950, 800, 800, 7},
                                        {999.99, 1270, 990, 970, 950, 700, 700, 7},
                                        {5, 5, 5, 5, 5, 44, 44, 5}};
    for (uint32_t r = 1; r <= 3; ++r) {
      const std::vector<double> got{num(r, 37), num(r, 36), num(r, 65), num(r, 66), num(r, 67), num(r, 68), num(r, 69), num(r, 80)};
      EXPECT_EQ(got, want[r - 1]) << "row " << r;
      EXPECT_EQ(s.at(r, 1).text, "leírás");
    }
    EXPECT_EQ(s.at(0, 0).text, "Cikkszám");
    EXPECT_EQ(s.name, "Termékek");
  }
  static std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  vab::testing::StandIns stand;
  std::vector<std::string> messages;
  std::string answer = "I";
};

TEST_F(MarginSheet, ExportListsArticlesInNumberOrder) {
  AGTORAREXP();
  const std::string file = root_ + "/agtorar.xlsx";
  ASSERT_EQ(messages, std::vector<std::string>{file + "|állomány mentése megtörtént."});
  office::SheetData s;
  ASSERT_EQ(office::readFirstSheet(file, s), "");
  ASSERT_EQ(s.rows, 4u);
  EXPECT_EQ(s.at(0, 0).text, "ASZAM");
  EXPECT_EQ(s.at(0, 4).text, "AHASZON1");
  EXPECT_EQ(s.at(0, 8).text, "AKEREKIT");
  EXPECT_EQ(s.at(0, 9).text, "ADEVIZA");
  for (uint32_t r = 1; r <= 3; ++r) EXPECT_EQ(s.at(r, 0).text, std::to_string(r));
  EXPECT_EQ(s.at(1, 1).text, "Alma");
  EXPECT_EQ(s.at(1, 2).text, "B");
  EXPECT_EQ(s.at(1, 3).number, 800);
  EXPECT_EQ(s.at(1, 5).number, 20);
  EXPECT_EQ(s.at(1, 9).text, "EUR");
}

// Another program reads the export: Debian's python3-openpyxl sees the heading in A1 and the
// articles in article-number order, the numbers as text cells and the prices as numbers.
TEST_F(MarginSheet, ExportIsReadBackByAnotherProgram) {
  AGTORAREXP();
  static const char* const kScript = R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for row in ws.iter_rows(values_only=True):
        out.write("|".join("" if v is None else repr(v) for v in row[:5]) + "\n")
)";
  const std::string outFile = root_ + "/read.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/read.py", kScript, {root_ + "/agtorar.xlsx", outFile}), 0);
  std::ifstream in(outFile);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"'ASZAM'|'ANEV'|'ACSOP'|'F9'|'AHASZON1'", "'1'|'Alma'|'B'|800|0",
                                             "'2'|'Körte'|'A'|800|0", "'3'|'Szilva'|'A'|0|0"}));
}

TEST_F(MarginSheet, ChangedMarginRecomputesOnlyHufPricesWithAPurchasePrice) {
  agtorarImport(sheet({row("1", "Alma", SheetCell::num(25)), row("2", "Körte", SheetCell::num(25)),
                       row("3", "Szilva", SheetCell::num(25)), row("9", "Nincs", SheetCell::num(25))}));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages.back(), "3 árutörzs adatmódosítás történt !");
  EXPECT_EQ(field("2", kPrice2), 1000);
  EXPECT_EQ(field("1", kPrice2), 960);  // EUR
  EXPECT_EQ(field("3", kPrice2), 960);  // no purchase price
  for (const char* no : {"1", "2", "3"}) EXPECT_EQ(field(no, kMargin1 + 1), 25);
  EXPECT_EQ(field("2", kPrice1), 100);  // margin 1 unchanged, its price too
  EXPECT_EQ(logText(), "1      Alma\r\n2      K\xf6rte  \xc1r2    960.00 ->    1000.00\r\n3      Szilva\r\n");
}

TEST_F(MarginSheet, TheRecomputedPriceIsRoundedOnItsDecimals) {
  // 4.35 at 10 % is 4.785 (4.784999999999999 in doubles): 4.79 to the fillér.
  add("4", "Dió", "A", 4.35, "HUF", 20, 5);
  agtorarImport(sheet({row("4", "Dió", SheetCell::num(10), 2)}));
  EXPECT_EQ(field("4", kPrice2), 4.79);
}

TEST_F(MarginSheet, DeclinedRecomputationStoresMarginsAndWritesNoLog) {
  answer = "N";
  agtorarImport(sheet({row("2", "Körte", SheetCell::num(25), 1)}));
  EXPECT_EQ(field("2", kMargin1 + 1), 25);
  EXPECT_EQ(field("2", kRounding), 1);
  EXPECT_EQ(field("2", kPrice2), 960);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/ARVALT.TXT"));
}

TEST_F(MarginSheet, EmptyOrTextMarginLeavesTheArticleAndIsLogged) {
  agtorarImport(sheet({row("2", "Körte", SheetCell{}), row("1", "Alma", SheetCell::str("25"))}));
  EXPECT_EQ(messages.back(), "0 árutörzs adatmódosítás történt !");
  EXPECT_EQ(field("2", kMargin1 + 1), 20);
  EXPECT_EQ(field("1", kMargin1 + 1), 20);
  EXPECT_NE(logText().find("2      K\xf6rte  hib"), std::string::npos);
  EXPECT_NE(logText().find("1      Alma  hib"), std::string::npos);
}

TEST_F(MarginSheet, ArticleHeldElsewhereIsLeftUnchanged) {
  const int other = table::workAreas().use(openSpec(root_ + "/AGTOR.DBF", "OTHER"));
  table::workAreas().area(other)->goTo(1);  // article "2"
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  agtorarImport(sheet({row("2", "Körte", SheetCell::num(25))}));
  table::workAreas().close(other);
  EXPECT_EQ(messages.back(), "0 árutörzs adatmódosítás történt !");
  EXPECT_EQ(field("2", kMargin1 + 1), 20);
  EXPECT_EQ(field("2", kPrice2), 960);
  EXPECT_EQ(logText(), "2      K\xf6rte\r\n");
}

TEST_F(MarginSheet, RefusedWorkbooksChangeNothing) {
  const std::string garbage = root_ + "/bad.xlsx";
  std::ofstream(garbage) << "not a workbook";
  struct Case {
    std::string path;
    std::string messageStart;
  } cases[] = {
      {root_ + "/missing.xlsx", "Az excel file megnyitásakor hiba lépet fel !|"},
      {garbage, "Az excel file megnyitásakor hiba lépet fel !|"},
      {sheet({row("2", "Körte", SheetCell::num(25))}, "ASZ"), "A táblázat nem megfelelő adatokat tartalmaz !|A feldolgozás befejeződik !"},
  };
  for (const Case& c : cases) {
    messages.clear();
    agtorarImport(c.path);
    ASSERT_EQ(messages.size(), 2u) << c.path;
    EXPECT_EQ(messages[1].rfind(c.messageStart, 0), 0u) << messages[1];
    if (c.messageStart.back() == '|') {
      EXPECT_GT(messages[1].size(), c.messageStart.size());  // the reader's text
    }
    EXPECT_EQ(field("2", kMargin1 + 1), 20);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/ARVALT.TXT"));
  }
}

TEST_F(MarginSheet, WebShopListUpdatesKnownArticlesOnly) {
  webshopUpdate(root_ + "/missing.xlsx");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Az excel file megnyitásakor hiba lépet fel !|", 0), 0u);
  messages.clear();
  prepareShop();
  const std::string path = root_ + "/shop.xlsx";
  ASSERT_EQ(office::writeSheetWorkbook(path, "Termékek", shopRows()), "");
  webshopUpdate(path);
  EXPECT_EQ(messages, std::vector<std::string>{"2 / 3 tétel aktualizálása megtörtént"});
  checkShop(path);
}

// An .xls list stays as it is; its update is saved as an .xlsx beside it.
TEST_F(MarginSheet, WebShopXlsListIsSavedUpdatedAsXlsxBesideIt) {
  if (!office::testing::haveXlwt(root_)) GTEST_SKIP() << "/usr/bin/python3 has no xlwt module (python3-xlwt)";
  prepareShop();
  const std::string path = root_ + "/shop.xls";
  ASSERT_TRUE(office::testing::makeXls(path, "[('Termékek', " + office::testing::pyCells(shopRows()) + ")]"));
  const std::string before = bytes(path);
  webshopUpdate(path);
  EXPECT_EQ(messages, std::vector<std::string>{"2 / 3 tétel aktualizálása megtörtént|" + root_ +
                                               "/shop.xlsx|állomány mentése megtörtént."});
  EXPECT_EQ(bytes(path), before);
  checkShop(root_ + "/shop.xlsx");
}

// The margin import reads an .xls as it reads an .xlsx; a broken .xls changes nothing.
TEST_F(MarginSheet, XlsMarginTableImportedAndBrokenOnesRefused) {
  if (!office::testing::haveXlwt(root_)) GTEST_SKIP() << "/usr/bin/python3 has no xlwt module (python3-xlwt)";
  const std::string good = bytes(sheet({row("2", "Körte", SheetCell::num(25))}, "ASZAM", true));
  const std::string broken[] = {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(3000, 'x'),
                                good.substr(0, good.size() - 1000)};
  for (const std::string& content : broken) {
    const std::string path = root_ + "/broken.xls";
    std::ofstream(path, std::ios::binary) << content;
    messages.clear();
    agtorarImport(path);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].rfind("Az excel file megnyitásakor hiba lépet fel !|", 0), 0u) << messages[1];
    EXPECT_EQ(field("2", kMargin1 + 1), 20);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/ARVALT.TXT"));
  }
  messages.clear();
  agtorarImport(root_ + "/in.xls");
  EXPECT_EQ(messages.back(), "1 árutörzs adatmódosítás történt !");
  EXPECT_EQ(field("2", kMargin1 + 1), 25);
  EXPECT_EQ(field("2", kPrice2), 1000);
  EXPECT_EQ(logText(), "2      K\xf6rte  \xc1r2    960.00 ->    1000.00\r\n");
}

}  // namespace vab::lookup::margin_sheet_test
