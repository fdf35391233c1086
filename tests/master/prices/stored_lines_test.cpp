// Stored lines of every kind, one case table to the fillér: unit price after discount, net,
// VAT and gross (forints whole, a foreign line's VAT in the currency's decimals), forint values
// of a foreign line, the header discount, the weight factor, deleted and forced lines, and which
// header decides that a line is domestic.
#include "master/prices/stored_lines.h"
#include "master/prices/price_lines_fixture.h"

namespace vab::testing {


TEST_F(PriceLinesTest, StoredLinesToTheFiller) {
  struct Case {
    const char* table;
    Value number;  // the document the line belongs to
    double qty, price, discount;
    const char* vat;       // SZTAFA where the table has it
    const char* szekerek;  // "SZEKEREK.TXT", nullptr: none
    bool deleted;
    const char* expr;
    const char* expected;
  } cases[] = {
      // Orders: 1000 at 10 %, ×3, 27 %.
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, false, "KEREK1AR()", "900.00"},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, false, "NET1AR()", "2700.00"},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, false, "BRUTTSZAM(0)", "\"     729.00\""},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, false, "BRUTTSZAM(1)", "\"    3429.00\""},
      {"rendtet", Value(3), 1, 99.95, 0, nullptr, nullptr, false, "KEREK1AR()", "100.00"},
      {"rendtet", Value(2), 1, 99.95, 0, nullptr, nullptr, false, "KEREK1AR()", "99.95"},
      {"rendtet", Value(2), 3, 123.45, 10, nullptr, nullptr, false, "RFTSZAM(1,310.5)", "\"  103499.00\""},
      {"rendtet", Value(2), 3, 123.45, 10, nullptr, nullptr, false, "RFTSZAM(0,310.5)", "\"   34499.70\""},
      {"rendtet", Value(2), 1, 10.5, 0, nullptr, nullptr, false, "BRUTTSZAM(0)", "\"       2.84\""},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, true, "NET1AR()", "0.00"},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, true, "NET1AR(.T.)", "2700.00"},
      {"rendtet", Value(1), 3, 1000, 10, nullptr, nullptr, true, "BRUTTSZAM(1)", "\"       0.00\""},
      // Invoices: the same line, the decimals settings, "HUF" and EUR headers.
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "KEREKAR()", "900.00"},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "NETAR()", "2700.00"},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "BRUTTOSZAM(0)", "\"     729.00\""},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "BRUTTOSZAM(1)", "\"    3429.00\""},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "BRUTTO1()", "3429.00"},
      {"szlatet", Value("D1"), 3, 1000, 10, " 0", nullptr, false, "BRUTTOSZAM(1)", "\"    2700.00\""},
      {"szlatet", Value("D1"), 1, 1234.56, 10, "27", "0", false, "KEREKAR()", "1111.00"},
      {"szlatet", Value("D1"), 1, 1234.56, 10, "27", nullptr, false, "KEREKAR()", "1111.10"},
      {"szlatet", Value("E1"), 1, 1234.56, 10, "27", "0", false, "KEREKAR()", "1111.10"},
      {"szlatet", Value("H1"), 1, 99.95, 0, "27", nullptr, false, "KEREKAR()", "100.00"},
      {"szlatet", Value("E1"), 1, 10.5, 0, "27", nullptr, false, "BRUTTOSZAM(0)", "\"       2.84\""},
      {"szlatet", Value("E1"), 1, 10.5, 0, "27", nullptr, false, "BRUTTO1()", "13.34"},
      {"szlatet", Value("E1"), 3, 123.45, 10, "27", nullptr, false, "KEREKAR()", "111.11"},
      {"szlatet", Value("E1"), 3, 123.45, 10, "27", nullptr, false, "NETAR()", "333.33"},
      {"szlatet", Value("E1"), 3, 123.45, 10, "27", nullptr, false, "BRUTTOSZAM(0)", "\"      90.00\""},
      {"szlatet", Value("E1"), 3, 123.45, 10, "27", nullptr, false, "SZFTSZAM(1,310.5)", "\"  103498.97\""},
      {"szlatet", Value("E1"), 3, 123.45, 10, "27", nullptr, false, "SZFTSZAM(0,310.5)", "\"   34499.66\""},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, false, "SZFTSZAM(1,1)", "\"    2700.00\""},
      {"szlatet", Value("D1"), 1, 99.95, 0, "27", nullptr, false, "SZFTSZAM(0,0)", "\"       0.00\""},
      // The header discount: after the VAT, never rounded.
      {"szlatet", Value("D5"), 3, 1000, 10, "27", nullptr, false, "BRUTTOSZAM(1,.T.)", "\"    3257.55\""},
      {"szlatet", Value("D5"), 3, 1000, 10, "27", nullptr, false, "BRUTTOSZAM(0,.T.)", "\"     692.55\""},
      {"szlatet", Value("D5"), 3, 1000, 10, "27", nullptr, false, "BRUTTOSZAM(1)", "\"    3429.00\""},
      {"szlatet", Value("D5"), 3, 1000, 10, "27", nullptr, false, "BRUTTO1()", "3257.55"},
      {"szlatet", Value("D5"), 3, 33.33, 0, "27", nullptr, false, "NETAR()", "99.90"},
      {"szlatet", Value("D5"), 3, 33.33, 0, "27", nullptr, false, "SZAMLAENG(szlafej)", "5.00"},
      {"szlatet", Value("D5"), 3, 33.33, 0, "27", nullptr, false, "SZFTSZAME(1,1)", "\"      94.91\""},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, true, "NETAR()", "0.00"},
      {"szlatet", Value("D1"), 3, 1000, 10, "27", nullptr, true, "NETAR(.T.)", "2700.00"},
      {"szalltet", Value("S1"), 3, 123.45, 10, "27", nullptr, false, "NETAR()", "333.33"},
      // Supplier orders: as stored, domestic by the caller's flag.
      {"srendtet", Value(1), 3, 33.35, 0, nullptr, nullptr, false, "SNET1AR(,.T.)", "100.10"},
      {"srendtet", Value(1), 3, 33.35, 0, nullptr, nullptr, false, "SNET1AR()", "100.05"},
      {"srendtet", Value(1), 3, 33.35, 0, nullptr, nullptr, false, "SKEREK1AR()", "33.35"},
      {"srendtet", Value(1), 3, 33.35, 0, nullptr, nullptr, true, "SNET1AR(.T.,.T.)", "100.10"},
  };
  for (const Case& c : cases) {
    setDomesticUnitDecimals(c.szekerek);
    Value desc = rt::publics::get(c.table);
    ASSERT_TRUE(DBSELECT(desc));
    table::WorkArea* w = table::workAreas().currentArea();
    // Positions 1, 3, 4, 5 and 6 as every line table keeps them.
    ASSERT_TRUE(w->append());
    w->fieldPut(1, c.number);
    w->fieldPut(3, Value("A-1"));
    w->fieldPut(4, Value(c.qty, 2));
    w->fieldPut(5, Value(c.price, 2));
    w->fieldPut(6, Value(c.discount, 1));
    if (c.vat) w->fieldPut("SZTAFA", Value(c.vat));
    if (c.deleted) w->deleteRecord();
    w->commit();
    // The article table stands on the line's article, as the lists' relation puts it.
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("A-1"), false));
    ASSERT_TRUE(DBSELECT(desc));
    EXPECT_EQ(shown(rt::macroEval(c.expr)), c.expected) << c.table << " " << shown(c.number) << " " << c.expr;
  }
}

// Ties at the half fillér round away on the decimals the figures stand for: 11 x 312.36 at
// 12.5 % in whole-forint unit prices is 3003, less a header discount of 2.5 % 2927.925; 0.33 x
// 283339.5 is 93502.04, less 12.5 % 81814.285; 2.5 x 92.49 at three line decimals is 231.225 with
// a VAT of 41.62 at 18 %, 272.845 together.
TEST_F(PriceLinesTest, TiesRoundOnTheDecimalsOfTheFigures) {
  seedTable("szlafej", std::vector<Fields>{{{"SZAMLSZAM", Value("D25")}, {"SZFENG", Value(2.5, 1)}},
                                           {{"SZAMLSZAM", Value("E125")}, {"DEVNEM", Value("EUR")}, {"SZFENG", Value(12.5, 1)}}});
  struct Case {
    const char* number;
    double qty, price, discount;
    const char* vat;
    const char* szekerek;  // unit decimals
    const char* sztkerek;  // line decimals
    const char* expr;
    const char* expected;
  } cases[] = {
      {"D25", 11, 312.36, 12.5, "27", "0", nullptr, "SZFTSZAME(1,1)", "\"    2927.93\""},
      {"E125", 0.33, 283339.5, 0, "AM", nullptr, nullptr, "BRUTTOSZAM(1,.T.)", "\"   81814.29\""},
      {"E125", 0.33, 283339.5, 0, "AM", nullptr, nullptr, "STR(BRUTTO1(),11,2)", "\"   81814.29\""},
      {"E125", 2.5, 99.99, 7.5, "18", nullptr, "1\r\n3", "BRUTTOSZAM(1)", "\"     272.85\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    setDomesticUnitDecimals(c.szekerek);
    if (c.sztkerek) std::ofstream(data_ / "SZTKEREK.TXT", std::ios::binary) << c.sztkerek;
    else std::filesystem::remove(data_ / "SZTKEREK.TXT");
    prices::SETKEREKIT();
    // The header stands on the line's document, as the lists' relation puts it.
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(rt::padr(c.number, 10)), false));
    addLine("szlatet", {{"SZAMLSZM", Value(c.number)}, {"CIKKSZAM", Value("A-1")}, {"ELMENNY", Value(c.qty, 2)},
                        {"ELEGYSAR", Value(c.price, 2)}, {"ARENGEDM", Value(c.discount, 1)}, {"SZTAFA", Value(c.vat)}});
    EXPECT_EQ(shown(rt::macroEval(c.expr)), c.expected);
  }
  std::filesystem::remove(data_ / "SZTKEREK.TXT");
}

TEST_F(PriceLinesTest, WeightFactorRoundsTwiceAndPastTheEndIsBlank) {
  openWorkLines("TETW");
  addLine("TETW", {{"SZAMLSZM", Value("D1")}, {"ELMENNY", Value(1.5, 2)}, {"ELEGYSAR", Value(33.3, 2)},
                   {"SZEGYSULY", Value(1.25, 3)}, {"SZSULYSZ", Value("I")}});
  EXPECT_EQ(shown(rt::macroEval("NETAR()")), "62.50");
  table::workAreas().currentArea()->fieldPut("SZSULYSZ", Value("N"));
  EXPECT_EQ(shown(rt::macroEval("NETAR()")), "50.00");
  table::workAreas().currentArea()->goTo(99);
  for (const char* e : {"SZFTSZAM(1,1)", "SZFTSZAME(1,1)", "BRUTTOSZAM(1)"})
    EXPECT_EQ(rt::macroEval(e).asString(), std::string(11, ' ')) << e;
}

TEST_F(PriceLinesTest, WithoutALineVatCodeTheArticlesCodeAtTheDocumentDateCounts) {
  openWorkLines("TETW");
  addLine("TETW", {{"SZAMLSZM", Value("D1")}, {"CIKKSZAM", Value("A-1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(100.0, 2)}});
  // While the date service is missing the article's code stands: the current article record
  // for the list column, a look-up by code for the number.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor")));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("A-1"), false));
  ASSERT_TRUE(table::workAreas().select("TETW"));
  EXPECT_EQ(shown(rt::macroEval("BRUTTOSZAM(1)")), "\"     127.00\"");
  EXPECT_EQ(shown(rt::macroEval("BRUTTO1()")), "127.00");
  rt::registerFunction("SZLAAFA", [](rt::Args) { return Value(18); }, 0, 0);
  EXPECT_EQ(shown(rt::macroEval("BRUTTOSZAM(1)")), "\"     118.00\"");
  EXPECT_EQ(shown(rt::macroEval("BRUTTO1()")), "118.00");
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet")));
  addLine("rendtet", {{"RTRENDSZAM", Value(1)}, {"RTCIKKSZAM", Value("A-1")}, {"RTMENNY", Value(1.0, 2)}, {"RTEGYSAR", Value(100.0, 2)}});
  EXPECT_EQ(shown(rt::macroEval("BRUTTSZAM(1)")), "\"     118.00\"");
}

TEST_F(PriceLinesTest, TheHeaderThatDecidesIsTheOneOfTheLine) {
  // An offer with the number of a domestic order is foreign all the same.
  addLine("rendtet", {{"RTRENDSZAM", Value(1)}, {"RTMENNY", Value(1.0, 2)}, {"RTEGYSAR", Value(99.95, 2)}});
  EXPECT_EQ(shown(rt::macroEval("KEREK1AR()")), "100.00");
  addLine("rendteta", {{"RTRENDSZAM", Value(1)}, {"RTMENNY", Value(1.0, 2)}, {"RTEGYSAR", Value(99.95, 2)}});
  EXPECT_EQ(shown(rt::macroEval("KEREK1AR()")), "99.95");
  // The flag comes back by reference.
  rt::PrivateScope scope;
  scope.declare("lBelf", Value());
  rt::macroEval("KEREK1AR(@lBelf)");
  EXPECT_EQ(rt::macroEval("lBelf").logicalOr(true), false);
  // A work table of another name goes to the invoice header, unless the document function
  // published its header as DB_File.
  openWorkLines("TETW");
  addLine("TETW", {{"SZAMLSZM", Value("S1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(99.95, 2)}});
  EXPECT_EQ(shown(rt::macroEval("KEREKAR(@lBelf)")), "100.00");
  EXPECT_TRUE(rt::macroEval("lBelf").logicalOr(false));
  scope.declare("DB_File", rt::publics::get("szallfej"));
  EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "99.95");
  // An order printed as a pro-forma invoice: the published header's currency field.
  addLine("rendtet", {{"RTRENDSZAM", Value(1)}, {"RTMENNY", Value(1.0, 2)}, {"RTEGYSAR", Value(99.95, 2)}});
  scope.declare("DB_File", rt::publics::get("rendfej"));
  EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "100.00");
  scope.declare("DB_File", rt::publics::get("rendfeja"));
  EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "99.95");
}

TEST_F(PriceLinesTest, AKnownHeaderAnswersForItsOwnLinesOnly) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  table::WorkArea* euro = table::workAreas().currentArea();
  euro->goTo(3);  // E1, in euro
  ASSERT_EQ(rt::alltrim(euro->fieldGet(1).stringOr("")), "E1");
  {
    const prices::KnownLineHeader known(*euro);
    addLine("szlatet", {{"SZAMLSZM", Value("E1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(99.95, 2)}});
    EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "99.95");
    // Another invoice's line is looked up as ever: a forint one rounds.
    addLine("szlatet", {{"SZAMLSZM", Value("H1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(99.95, 2)}});
    EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "100.00");
    {
      ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
      table::WorkArea* forint = table::workAreas().currentArea();
      forint->goTo(2);  // H1
      const prices::KnownLineHeader inner(*forint);
      addLine("szlatet", {{"SZAMLSZM", Value("E1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(99.95, 2)}});
      EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "99.95");
    }
    // The outer one is back once the inner one ended.
    addLine("szlatet", {{"SZAMLSZM", Value("E1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(99.95, 2)}});
    EXPECT_EQ(shown(rt::macroEval("KEREKAR()")), "99.95");
  }
}

TEST_F(PriceLinesTest, QuickSaleLinesAreDomesticWithTheArticlesVat) {
  openWorkLines("ETET");
  addLine("ETET", {{"CIKKSZAM", Value("A-1")}, {"ELMENNY", Value(1.0, 2)}, {"ELEGYSAR", Value(10.5, 2)}});
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {{"EKEREKEAR()", "10.50"}, {"ENETAR()", "10.50"},        {"EBRUTAR()", "13.30"},
               {"EBRUTTOSZAM(1)", "13.50"}, {"EBRUTTOSZAM(0)", "3.00"}, {"EAGKIF(6)", "\"27\""}};
  for (const Case& c : cases) EXPECT_EQ(shown(rt::macroEval(c.expr)), c.expected) << c.expr;
  table::workAreas().currentArea()->fieldPut("CIKKSZAM", Value(""));
  EXPECT_EQ(shown(rt::macroEval("EAGKIF(6)")), "\"  \"");
  EXPECT_EQ(shown(rt::macroEval("EAGKIF(7)")), "0.00");
  EXPECT_EQ(shown(rt::macroEval("EBRUTTOSZAM(1)")), "10.50");
}

}  // namespace vab::testing
