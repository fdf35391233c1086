// The minimum stock and the manufacturer's product list taken from workbooks, and the menu row
// of the minimum-stock update.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/ledger/sheet_fixture.h"
#include "exchange/ledger/sheet_imports.h"
#include "other_workstation.h"

namespace vab::testing {

namespace fs = std::filesystem;

using Fields = std::vector<std::pair<const char*, Value>>;

class ArticleSheets : public SheetImportTest {
 protected:
  void SetUp() override {
    SheetImportTest::SetUp();
    standIn("MEDIT", [this](rt::Args a) {
      edits.push_back({a[3].stringOr(""), a[1].stringOr("")});
      return Value();
    });
  }

  static Value field(const char* desc, const std::string& code, const char* name) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w->seek(Value(rt::padr(code, 14)), false)) return Value("<missing>");
    return w->fieldGet(name);
  }
  static int count(const char* desc) {
    EXPECT_TRUE(DBSELECT(rt::publics::get(desc), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    int n = 0;
    for (w->goTop(); !w->eof(); w->skip(1)) ++n;
    return n;
  }

  std::vector<std::pair<std::string, std::string>> edits;
};

// ---- minimum stock ----------------------------------------------------------------------------

class MinimumStock : public ArticleSheets {
 protected:
  void SetUp() override {
    ArticleSheets::SetUp();
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"AMEE", Value("DB")}, {"AMINKESZL", Value(7)}},
                                          {{"ASZAM", Value("B2")}, {"AMEE", Value("KG")}, {"AMINKESZL", Value(7)}},
                                          {{"ASZAM", Value("123")}, {"AMEE", Value("db")}, {"AMINKESZL", Value(7)}},
                                          {{"ASZAM", Value("C3")}, {"AMEE", Value("DB")}, {"AMINKESZL", Value(7)}}});
  }
  static double minimum(const std::string& code) { return field("agtor", code, "AMINKESZL").numberOr(-1); }
};

TEST_F(MinimumStock, BlockRowsUpdateTheArticlesUntilTheFirstEmptyCode) {
  const std::string path = data("min.xlsx");
  makeWorkbook(path, {{"Lap",
                       {{T("Cikkszám"), E(), E(), E(), T("Minimum")},
                        {},
                        {T("A1"), E(), E(), E(), N(2.4)},       // pieces: up to the next whole
                        {T("B2"), E(), E(), E(), N(2.4)},       // kilograms: as it stands
                        {N(123), E(), E(), E(), N(2.0004)},     // a number finds the text code
                        {T("NINCS"), E(), E(), E(), N(1)},
                        {T("C3"), E(), E(), E(), E()},          // no quantity: 0
                        {T("B2"), E(), E(), E(), T("3,5 kg")},  // the later row stands
                        {E(), E(), E(), E(), N(1)},
                        {T("A1"), E(), E(), E(), N(99)}}}});
  ledger::minStockImport(path);
  EXPECT_DOUBLE_EQ(minimum("A1"), 3);
  EXPECT_DOUBLE_EQ(minimum("B2"), 3.5);
  EXPECT_DOUBLE_EQ(minimum("123"), 2);
  EXPECT_DOUBLE_EQ(minimum("C3"), 0);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].first, "A minimumkészlet-beállítás eredménye");
  EXPECT_EQ(edits[0].second, "5 adatsor frissítése megtörtént !\r\n1 sikertelen !\r\nNINCS nem található");
  EXPECT_EQ(boxes.front(), "A minimumkészlet mező kitöltése folytatható ?");
}

TEST_F(MinimumStock, MarkerFileMovesTheColumnsAndTheFirstRow) {
  struct Case {
    const char* name;
    const char* marker;
    SheetRows rows;
    double a1;
  };
  const Case cases[] = {
      {"code in B, quantity in G, from row 2", "2\r\n7\r\n2\r\n", {{T("x")}, {E(), T("A1"), E(), E(), E(), E(), N(12)}}, 12},
      {"one line: only the code column", "2", {{T("x")}, {}, {E(), T("A1"), E(), E(), N(4)}}, 4},
      {"lines that are no positive numbers", "0\r\n-3\r\nx\r\n", {{T("x")}, {}, {T("A1"), E(), E(), E(), N(6)}}, 6},
      // The used range begins in row 3: its row count (1) is taken as its last row.
      {"used range below row 1", "", {{}, {}, {T("A1"), E(), E(), E(), N(8)}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(data("EXCMKPOS.TXT"), std::ios::binary) << c.marker;
    makeWorkbook(data("min.xlsx"), {{"Lap", c.rows}});
    boxes.clear();
    ledger::minStockImport(data("min.xlsx"));
    EXPECT_DOUBLE_EQ(minimum("A1"), c.a1);
    EXPECT_EQ(boxes.back(), c.a1 == 6 && *c.marker == 0 ? "0 adatsor frissítése megtörtént !" : "1 adatsor frissítése megtörtént !");
  }
}

TEST_F(MinimumStock, NothingOrRefusedChangesNoArticle) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* last;
  };
  const Case cases[] = {
      {"empty first code", [this] { makeWorkbook(data("min.xlsx"), {{"Lap", {{}, {}, {E(), E(), E(), E(), N(5)}, {T("A1"), E(), E(), E(), N(5)}}}}); },
       "0 adatsor frissítése megtörtént !"},
      {"the user says no", [this] {
         makeWorkbook(data("min.xlsx"), {{"Lap", {{}, {}, {T("A1"), E(), E(), E(), N(5)}}}});
         answers = {"N"};
       },
       "A minimumkészlet mező kitöltése folytatható ?"},
      {"a truncated workbook", [this] { std::ofstream(data("min.xlsx"), std::ios::binary) << "PK\x03\x04 cut short"; },
       "Az excel file megnyitásakor hiba lépet fel !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    answers.clear();
    c.prepare();
    ledger::minStockImport(data("min.xlsx"));
    EXPECT_DOUBLE_EQ(minimum("A1"), 7);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().substr(0, std::string(c.last).size()), c.last);
  }
}

// An article another station holds locked is named and the others are written.
TEST_F(MinimumStock, ArticleLockedElsewhereIsNamedAndTheRestWritten) {
  table::workAreas().closeAll();
  OtherWorkstation other(data_ / "AGTOR.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  makeWorkbook(data("min.xlsx"), {{"Lap", {{T("Kód")}, {}, {T("B2"), E(), E(), E(), N(1)}, {T("A1"), E(), E(), E(), N(1)}}}});
  ledger::minStockImport(data("min.xlsx"));
  other.release();
  EXPECT_DOUBLE_EQ(minimum("B2"), 7);
  EXPECT_DOUBLE_EQ(minimum("A1"), 1);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].second, "1 adatsor frissítése megtörtént !\r\n1 sikertelen !\r\nB2 nem frissíthető");
}

TEST_F(MinimumStock, MenuRowAddedOnceWhereTheMenuHasNone) {
  const Value menu = rt::callFunction("MENUDBF");
  const auto rows = [&] {
    std::vector<std::vector<std::string>> out;
    EXPECT_TRUE(DBSELECT(menu, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back({std::string(rt::rtrim(w->fieldGet(1).stringOr(""))), std::string(rt::rtrim(w->fieldGet(2).stringOr(""))),
                     std::string(rt::rtrim(w->fieldGet(3).stringOr(""))), std::string(rt::rtrim(w->fieldGet(5).stringOr("")))});
    DB_IO(menu, DBIO_CLOSE);
    return out;
  };
  const auto add = [&](const char* id, const char* caption, const char* call) {
    ASSERT_TRUE(DBSELECT(menu, Value(false), Value(1)));
    ASSERT_TRUE(DB_IO(menu, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    w->fieldPut(1, Value(id));
    w->fieldPut(2, Value(caption));
    w->fieldPut(3, Value(call));
    DB_IO(menu, DBIO_COMMIT);
    DB_IO(menu, DBIO_UNLOCK);
    DB_IO(menu, DBIO_CLOSE);
  };
  const size_t start = rows().size();
  add("MENU22", "Alsó menü", "Agtor_Mod(4)");
  rt::callFunction("WHMENUKIEG");
  EXPECT_EQ(rows().size(), start + 1) << "no MENU2 rows: nothing added";
  add("MENU2", "Árutörzs", "Agtor_Mod(4)");
  rt::callFunction("WHMENUKIEG");
  rt::callFunction("WHMENUKIEG");
  const auto now = rows();
  ASSERT_EQ(now.size(), start + 3);
  int added = 0;
  for (const auto& r : now) added += r == std::vector<std::string>{"MENU2", "Minimumkészlet frissítés", "MinKszlAkt()", ""};
  EXPECT_EQ(added, 1);
  // A row calling it in another letter case counts as the row.
  ASSERT_TRUE(DBSELECT(menu, Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  for (w->goTop(); !w->eof() && std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) != "MinKszlAkt()";) w->skip(1);
  ASSERT_FALSE(w->eof());
  ASSERT_TRUE(DB_IO(menu, DBIO_RLOCK));
  w->fieldPut(3, Value("minkszlakt( )"));
  DB_IO(menu, DBIO_COMMIT);
  DB_IO(menu, DBIO_UNLOCK);
  DB_IO(menu, DBIO_CLOSE);
  rt::callFunction("WHMENUKIEG");
  EXPECT_EQ(rows().size(), start + 3);
}

// ---- manufacturer's product list -------------------------------------------------------------

class ProductList : public ArticleSheets {
 protected:
  void seedArticles(const char* desc) {
    seedTable(desc, std::vector<Fields>{
                        {{"ASZAM", Value("1234")}, {"ANEV", Value("Csap")}, {"AUBESZAR", Value(100)}, {"AKALKAR", Value(100)}, {"AAR1", Value(150)}},
                        {{"ASZAM", Value("P-2")}, {"ANEV", Value("Cső")}, {"AUBESZAR", Value(50)}, {"AKALKAR", Value(50)}, {"AAR1", Value(80)}}});
  }
  // Row 1 holds the headings; columns A, B, D, I, L and M.
  static std::vector<SheetCell> product(SheetCell code, SheetCell name, SheetCell d, SheetCell purchase, SheetCell tariff, SheetCell sale) {
    return {code, name, E(), d, E(), E(), E(), E(), purchase, E(), E(), tariff, sale};
  }
  void listWorkbook() {
    makeWorkbook(data("lista.xlsx"),
                 {{"Termékek",
                   {{T("Kód"), T("Név")},
                    product(N(1234), T("Csap"), T("x"), N(100), E(), N(150)),                   // as stored
                    product(T("P-2"), T("Cső"), T("x"), N(60), E(), E()),                       // purchase price changed
                    product(T("NEW-1"), T("Új áru"), N(1), T("75.5"), N(12345678), T("99")),     // new
                    product(T("SKIP"), T("Nincs D"), E(), N(1), E(), N(1)),                     // column D empty
                    product(T("ABCDEFGHIJKLMNOPQ"), T("Hosszú"), T("x"), N(5), E(), E()),       // cut to the code width
                    product(T("1234"), T("Csap"), T("x"), E(), E(), N(0))}}});                   // nothing given
  }
};

TEST_F(ProductList, PricesOfKnownArticlesAndNewArticlesRecorded) {
  seedArticles("agtor");
  listWorkbook();
  ledger::productListImport(data("lista.xlsx"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "1 db Beszerz.ár\r\n2 db Új adatsor\r\nfrissítés történt.\r\n\r\nA feldolgozás befejeződött.");
  EXPECT_DOUBLE_EQ(field("agtor", "1234", "AUBESZAR").numberOr(0), 100);
  EXPECT_DOUBLE_EQ(field("agtor", "1234", "AAR1").numberOr(0), 150);
  EXPECT_DOUBLE_EQ(field("agtor", "P-2", "AUBESZAR").numberOr(0), 60);
  EXPECT_DOUBLE_EQ(field("agtor", "P-2", "AKALKAR").numberOr(0), 60);
  EXPECT_DOUBLE_EQ(field("agtor", "P-2", "AAR1").numberOr(0), 80);
  struct Want {
    const char* name;
    Value value;
  };
  const Want fresh[] = {{"ANEV", Value("Új áru")}, {"AMEE", Value("DB")}, {"AFOKSZ", Value("911")}, {"AAFA", Value("27")},
                        {"AAR1", Value(99)}, {"AUBESZAR", Value::number(75.5)}, {"ABESZDEV", Value("HUF")}, {"AKALKAR", Value::number(75.5)},
                        {"AVAMTARIFA", Value("12345678")}};
  for (const Want& w : fresh) {
    SCOPED_TRACE(w.name);
    const Value got = field("agtor", "NEW-1", w.name);
    if (w.value.isNumeric()) EXPECT_DOUBLE_EQ(got.numberOr(-1), w.value.asNumber());
    else EXPECT_EQ(std::string(rt::rtrim(got.stringOr(""))), w.value.asString());
  }
  EXPECT_EQ(std::string(rt::rtrim(field("agtor", "ABCDEFGHIJKLMN", "ANEV").stringOr(""))), "Hosszú");
  EXPECT_EQ(std::string(rt::rtrim(field("agtor", "ABCDEFGHIJKLMN", "AVAMTARIFA").stringOr("x"))), "");
  EXPECT_EQ(count("agtor"), 4);

  boxes.clear();
  ledger::productListImport(data("lista.xlsx"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Nem történt frissítés.\r\n\r\nA feldolgozás befejeződött.");
  EXPECT_EQ(count("agtor"), 4);
}

TEST_F(ProductList, SecondArticleTableGetsTheNewArticlesAndItsOwnPrices) {
  closeDataDir();
  makeDataDir("sheetimp");
  makeCatalogueTable("RAGTOR", (data_ / "RAGTOR.DBF").string());
  openDataDir();
  ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("ragtor")));
  seedArticles("agtor");
  seedTable("ragtor", std::vector<Fields>{{{"ASZAM", Value("P-2")}, {"AUBESZAR", Value(60)}, {"AAR1", Value(70)}}});
  listWorkbook();
  ledger::productListImport(data("lista.xlsx"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "1 db Beszerz.ár\r\n3 db Új adatsor (RAgtörzs)\r\nfrissítés történt.\r\n\r\nA feldolgozás befejeződött.");
  EXPECT_EQ(count("agtor"), 2);
  EXPECT_EQ(count("ragtor"), 4);
  EXPECT_DOUBLE_EQ(field("ragtor", "P-2", "AUBESZAR").numberOr(0), 60);
  EXPECT_DOUBLE_EQ(field("ragtor", "P-2", "AAR1").numberOr(0), 70);
  EXPECT_DOUBLE_EQ(field("ragtor", "1234", "AUBESZAR").numberOr(0), 100);
  EXPECT_DOUBLE_EQ(field("ragtor", "NEW-1", "AUBESZAR").numberOr(0), 75.5);
}

TEST_F(ProductList, WorkbookThatCannotBeReadChangesNothing) {
  seedArticles("agtor");
  listWorkbook();
  const std::string whole = fileBytesOf(data("lista.xlsx"));
  std::ofstream(data("lista.xlsx"), std::ios::binary) << whole.substr(0, whole.size() / 3);
  ledger::productListImport(data("lista.xlsx"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Az excel file megnyitásakor hiba lépet fel !|lista.xlsx", 0), 0u) << boxes[0];
  EXPECT_EQ(count("agtor"), 2);
  EXPECT_DOUBLE_EQ(field("agtor", "P-2", "AUBESZAR").numberOr(0), 50);
}

}  // namespace vab::testing
