// The article turnover card run as a stock row calls it (site, article and period given): the
// rows each kind of document gives, the opening rows, the balances and the browse's columns, the
// stops, the work table's upgrade and its lock against a second workstation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "master/articles/turnover_fixture.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"

namespace vab::testing {
namespace {

const char* const kArticle = "CSAVAR";

class TurnoverCard : public TurnoverTest {
 protected:
  void SetUp() override {
    TurnoverTest::SetUp();
    seed("agtor", {{{"ASZAM", Value(kArticle)}, {"ANEV", Value("Csavar M6")}},
                   {{"ASZAM", Value("CSAVAR2")}, {"ANEV", Value("Csavar M8")}}});
    seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Szállító Kft.")}, {"PRNEV", Value("Szállító")}},
                     {{"PSZAM", Value(8)}, {"PNEV", Value("Vevő Bt.")}, {"PRNEV", Value("Vevő")}}});
  }
  static Row supplyHead(int number, rt::Date d, int site, int partner = 7) {
    return {{"BSZLSZAM", Value(number)}, {"BSZLDAT", Value(d)}, {"BTELEPKOD", Value(site)}, {"BSZALLKOD", Value(partner)}};
  }
  static Row supplyLine(int number, const char* article, double qty, double price, double settle, int wh = 0) {
    return {{"BSZLSZM", Value(number)},
            {"BCIKKSZAM", Value(article)},
            {"BEMENNY", Value::number(qty, 2)},
            {"BEEGYSAR", Value::number(price, 2)},
            {"BEELSZAR", Value::number(settle, 2)},
            {"BTRAKTAR", Value(wh)}};
  }
  static Row invoiceHead(const char* number, rt::Date d, int site, int state = 0, int customer = 8) {
    return {{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(d)}, {"KTELEPKOD", Value(site)}, {"LKESZ", Value(state)},
            {"VEVOKOD", Value(customer)}};
  }
  static Row invoiceLine(const char* number, const char* article, double qty, double price, double settle, int wh = 0) {
    return {{"SZAMLSZM", Value(number)},
            {"CIKKSZAM", Value(article)},
            {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)},
            {"ELSZAMAR", Value::number(settle, 2)},
            {"STRAKTAR", Value(wh)}};
  }
  static Row movement(int number, int kind, int out, int in, rt::Date d, double qty, double price, const char* article = kArticle) {
    return {{"FSZAM", Value(number)}, {"FMOZGAS", Value(kind)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)},
            {"FDATUM", Value(d)},     {"FCIKK", Value(article)},  {"FMENNY", Value::number(qty, 2)}, {"FAR", Value::number(price, 2)}};
  }
  void q1(int site = 1) { card(site, kArticle, ymd(2024, 1, 1), ymd(2024, 3, 31)); }
  // AFWORK as the next run finds it: empty and not held by anyone.
  void expectWorkTableReleased() {
    table::workAreas().closeAll();
    table::OpenSpec spec;
    spec.file = (data_ / "AFWORK.DBF").string();
    spec.alias = "AFWORKCHK";
    spec.shared = false;
    const int area = table::workAreas().use(spec);
    ASSERT_GT(area, 0) << "AFWORK is still held";
    EXPECT_EQ(table::workAreas().area(area)->lastRec(), 0u);
    table::workAreas().close(area);
  }
};

TEST_F(TurnoverCard, OneSiteCardShowsOpeningSupplyAndSaleWithRunningBalances) {
  openings[1] = {10, 1000};
  seed("Bszfej", {supplyHead(1, ymd(2024, 2, 10), 1)});
  seed("Bsztet", {supplyLine(1, kArticle, 5, 120, 120)});
  seed("szlafej", {invoiceHead("SZ-1", ymd(2024, 3, 1), 1)});
  seed("szlatet", {invoiceLine("SZ-1", kArticle, 3, 150, 120)});
  rt::currentTask().settings.deleted = false;
  q1();
  EXPECT_FALSE(rt::currentTask().settings.deleted) << "SET DELETED is put back";
  ASSERT_EQ(browses, 1);
  EXPECT_EQ(browseTitle, "Csavar M6 áru forgalma (2024.01.01-2024.03.31)");
  EXPECT_NE(browseHelp.find(",Enter:Bizonylat,F4:Forgalom"), std::string::npos) << browseHelp;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kod, "Nyitókészl");
  EXPECT_EQ(rows[1].kod, "Beszerzés ");
  EXPECT_EQ(rows[2].kod, "Eladás    ");
  EXPECT_EQ(rows[1].biz, "1");
  EXPECT_EQ(rows[2].biz, "SZ-1");
  EXPECT_EQ(rows[1].partner, 7);
  EXPECT_EQ(rows[2].partner, 8);
  EXPECT_EQ(rows[2].sign, -1);
  const double qtyBal[] = {10, 15, 12}, valueBal[] = {1000, 1600, 1240};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(rows[i].qtyBal, qtyBal[i]) << i;
    EXPECT_DOUBLE_EQ(rows[i].valueBal, valueBal[i]) << i;
  }
  // Footer totals: the signed quantity and the signed value.
  ASSERT_TRUE(sums.isArray());
  ASSERT_EQ(sums.asArray()->size(), 2u);
  EXPECT_EQ(sums.asArray()->at(1).numberOr(0), 7);
  EXPECT_EQ(sums.asArray()->at(2).numberOr(0), 9);
  double total = 0, totalValue = 0;
  for (const Value& v : signedQty) total += v.numberOr(0);
  for (const Value& v : signedValue) totalValue += v.numberOr(0);
  EXPECT_DOUBLE_EQ(total, 12);
  EXPECT_DOUBLE_EQ(totalValue, 1240);
  // The signed quantity keeps the quantity field's decimals, the value the value field's.
  EXPECT_EQ(signedQty[2].decimals(), structure[4].dec);
  EXPECT_DOUBLE_EQ(signedQty[2].numberOr(0), -3);
  EXPECT_EQ(signedValue[2].decimals(), structure[7].dec);
  // Partner column: the supplier's short name, blanks on the opening row.
  EXPECT_EQ(rt::rtrim(partnerTexts[1]), "Szállító");
  EXPECT_EQ(rt::rtrim(partnerTexts[0]), "");
  EXPECT_EQ(rt::utf8Length(partnerTexts[0]), rt::utf8Length(partnerTexts[1]));
  expectWorkTableReleased();
}

TEST_F(TurnoverCard, OpeningRowUnitPriceDependsOnOneOrAllSites) {
  struct Case {
    int site;
    double qty, value, price;
  } cases[] = {{1, 15, 1600, 106.67}, {1, 0.004, 5, 0}, {0, 0.004, 5, 1250}};
  seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value(kArticle)}, {"RNYITOKM", Value::number(1, 3)}}});
  for (const auto& c : cases) {
    openings[1] = {c.qty, c.value};
    card(c.site, kArticle, ymd(2024, 1, 1), ymd(2024, 3, 31));
    ASSERT_FALSE(rows.empty());
    EXPECT_DOUBLE_EQ(rows[0].qty, c.qty) << c.site << " " << c.qty;
    EXPECT_DOUBLE_EQ(rows[0].value, c.value);
    EXPECT_DOUBLE_EQ(rows[0].price, c.price) << c.site << " " << c.qty;
    EXPECT_EQ(rows[0].sign, 1);
    EXPECT_EQ(rows[0].date, ymd(2024, 1, 1));
  }
}

TEST_F(TurnoverCard, AllSitesOpenPerSiteWithStockAndBalancesRestartPerSite) {
  seed("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Raktár 2")}},
                  {{"TPSZAM", Value(0)}, {"TPNEV", Value("Nulla")}},
                  {{"TPSZAM", Value(3)}, {"TPNEV", Value("Üres")}},
                  {{"TPSZAM", Value(5)}, {"TPNEV", Value("Raktár 5")}}});
  seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value(kArticle)}, {"RNYITOKE", Value::number(0.01, 2)}},
                  {{"RAKSZAM", Value(2)}, {"RASZAM", Value(kArticle)}, {"RNOVEKM", Value::number(4, 3)}},
                  {{"RAKSZAM", Value(3)}, {"RASZAM", Value(kArticle)}, {"RNYITODAT", Value(ymd(2023, 1, 1))}},
                  {{"RAKSZAM", Value(5)}, {"RASZAM", Value(kArticle)}, {"RCSOKKE", Value::number(-2, 2)}}});
  openings = {{1, {1, 10}}, {2, {4, 40}}, {5, {0, 0}}};
  // A move from warehouse 2 to 5: an issue at 2, a receipt at 5; the move's kind name from the
  // movement-kind table.
  seed("mozgas", {{{"MOZGKOD", Value(1)}, {"MOZGNEV", Value("Átadás")}, {"MOZGJELL", Value("+")}, {"MOZGLNEV", Value(" Átadás ")}},
                  {{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Bevét")}, {"MOZGJELL", Value("+")}, {"MOZGLNEV", Value("Bevétel")}}});
  seed("forg", {movement(11, 1, 2, 5, ymd(2024, 2, 1), 3, 10), movement(12, 2, 0, 5, ymd(2024, 2, 2), 1, 10)});
  q1(0);
  EXPECT_EQ(openingAsked, (std::vector<int>{1, 2, 5}));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].site, 1);
  EXPECT_EQ(rows[1].site, 2);
  EXPECT_EQ(rows[1].kod, "Nyitókészl");
  EXPECT_EQ(rows[2].site, 2);
  EXPECT_EQ(rt::rtrim(rows[2].kod), "Átadás-");
  EXPECT_EQ(rows[2].sign, -1);
  EXPECT_DOUBLE_EQ(rows[2].qtyBal, 1);  // 4 - 3, restarted at site 2
  EXPECT_EQ(rows[3].site, 5);
  EXPECT_EQ(rows[3].kod, "Nyitókészl");
  EXPECT_DOUBLE_EQ(rows[3].qtyBal, 0);
  EXPECT_EQ(rt::rtrim(rows[4].kod), "Átadás+");
  EXPECT_EQ(rows[4].sign, 1);
  EXPECT_DOUBLE_EQ(rows[4].qtyBal, 3);
  EXPECT_EQ(rows[5].kod, "Törölt moz") << "kind 2 has no row in the movement-kind table; cut to the field";
  const auto kinds = articles::turnover_detail::movementNames();
  ASSERT_EQ(kinds.size(), 5u);  // codes 1..3, then purchase and sale
  EXPECT_EQ(kinds[1], "Törölt mozg.nem");
  EXPECT_EQ(kinds[3], "Beszerzés ");
  EXPECT_EQ(kinds[4], "Eladás    ");
  EXPECT_EQ(rows[5].sign, 1);
  EXPECT_EQ(rows[5].biz, "12");

  // With site 5 asked only the receiving side of the move is written.
  q1(5);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rt::rtrim(rows[1].kod), "Átadás+");
  EXPECT_EQ(rows[1].site, 5);
}

TEST_F(TurnoverCard, SupplyRowsFollowPeriodSiteAndPrice) {
  seed("Bszfej", {supplyHead(1, ymd(2024, 1, 5), 1), supplyHead(2, ymd(2023, 12, 31), 1), supplyHead(3, ymd(2024, 1, 6), 2),
                  supplyHead(4, ymd(2024, 1, 7), 1), supplyHead(5, ymd(2024, 1, 8), 1)});
  seed("Bsztet", {supplyLine(1, kArticle, 5, -10, 99), supplyLine(2, kArticle, 1, 1, 1), supplyLine(3, kArticle, 2, 1, 1, 1),
                  supplyLine(4, kArticle, 4, 0, 7, 3), supplyLine(5, "CSAVAR2", 9, 1, 1),
                  supplyLine(99, kArticle, 9, 1, 1)});
  q1(0);
  ASSERT_EQ(rows.size(), 4u);  // opening, 1, 3, 4: the 2023 supply, the other article and the headerless line give none
  EXPECT_EQ(rows[1].biz, "1");
  EXPECT_DOUBLE_EQ(rows[1].qty, 0) << "a negative purchase price keeps quantity, price and value at zero";
  EXPECT_DOUBLE_EQ(rows[1].price, 0);
  EXPECT_DOUBLE_EQ(rows[1].value, 0);
  EXPECT_EQ(rows[1].sign, 1);
  EXPECT_EQ(rows[1].partner, 7);
  EXPECT_EQ(rows[3].biz, "4");
  EXPECT_DOUBLE_EQ(rows[3].value, 28) << "a zero purchase price is no negative one";
  EXPECT_EQ(rows[3].site, 3) << "without a site the line's warehouse";
  // Site 1 asked: the header's site decides, even where the line's warehouse is 1.
  q1(1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].biz, "1");
  EXPECT_EQ(rows[2].biz, "4");
}

class TurnoverWaybills : public TurnoverCard {
 protected:
  std::vector<std::pair<std::string, std::string>> extraTables() const override {
    return {{"SZALLFEJ", "SZALLFEJ.DBF"}, {"SZALLTET", "SZALLTET.DBF"}};
  }
};

TEST_F(TurnoverWaybills, InvoiceAndDeliveryNoteRows) {
  seed("szlafej", {invoiceHead("A1", ymd(2024, 2, 1), 1), invoiceHead("A2", ymd(2024, 2, 2), 1), invoiceHead("A3", ymd(2024, 2, 3), 1)});
  seed("szlatet", {invoiceLine("A1", kArticle, 0.0005, 1, 1), invoiceLine("A2", kArticle, -2, 1, 5, 3),
                   invoiceLine("A3", kArticle, 3, -5, 5)});
  seed("szallfej", {invoiceHead("1234567890", ymd(2024, 2, 4), 1, 7), invoiceHead("W9", ymd(2024, 2, 5), 1, 9)});
  seed("szalltet", {invoiceLine("1234567890", kArticle, 1, 1, 2), invoiceLine("W9", kArticle, 1, 1, 2)});
  q1(1);
  ASSERT_EQ(rows.size(), 4u);  // opening, A2, A3, the delivery note in state 7
  const CardRow* a2 = byBiz("A2");
  ASSERT_TRUE(a2);
  EXPECT_DOUBLE_EQ(a2->qty, -2);
  EXPECT_EQ(a2->sign, -1);
  EXPECT_EQ(a2->site, 3) << "the line's warehouse, the header's site passed the test";
  EXPECT_DOUBLE_EQ(a2->value, -10);
  const CardRow* a3 = byBiz("A3");
  ASSERT_TRUE(a3);
  EXPECT_DOUBLE_EQ(a3->qty, 0);
  EXPECT_DOUBLE_EQ(a3->value, 0);
  EXPECT_EQ(a3->site, 1) << "no warehouse on the line: the document's site";
  const CardRow* note = byBiz("1234567890S");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->kod, "Szállító  ");
  EXPECT_EQ(note->sign, -1);
  EXPECT_EQ(note->fejfile, 0) << "only the installation with retail copies marks the tables";
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Szállítók feldolgozása"), 1);
  // Site 3 asked: the header's site (1) decides.
  q1(3);
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(TurnoverCard, WithoutDeliveryNoteTablesNoDeliveryNotePass) {
  q1();
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "Szállítók feldolgozása"), 0);
  EXPECT_EQ(captions, (std::vector<std::string>{"Beszállítók feldolgozása", "Egyéb forgalom feldolgozása", "Számlák feldolgozása"}));
}

class TurnoverRetail : public TurnoverCard {
 protected:
  // The retail copy in a folder spelt in lower case: found all the same.
  std::vector<std::pair<std::string, std::string>> extraTables() const override {
    return {{"SZLAFEJ", "kker/szlafej.dbf"}, {"SZLATET", "kker/szlatet.dbf"}, {"SZLAFEJ", "Dohany/KKER/SZLAFEJ.DBF"},
            {"SZLATET", "Dohany/KKER/SZLATET.DBF"}};
  }
};

TEST_F(TurnoverRetail, RetailAndTobaccoInvoicesAsTheSwitchesSay) {
  seedCopy("KKER\\", "K", "szlafej", {invoiceHead("K1", ymd(2024, 2, 1), 1)});
  seedCopy("KKER\\", "K", "szlatet", {invoiceLine("K1", kArticle, 2, 1, 3)});
  seedCopy("DOHANY\\KKER\\", "D", "szlafej", {invoiceHead("D1", ymd(2024, 2, 2), 1)});
  seedCopy("DOHANY\\KKER\\", "D", "szlatet", {invoiceLine("D1", kArticle, 1, 1, 3)});
  struct Case {
    bool lvozove, lmepov;
    std::vector<std::string> biz;
    std::vector<std::string> captions;
  } cases[] = {
      {false, false, {}, {"Beszállítók feldolgozása", "Egyéb forgalom feldolgozása", "Számlák feldolgozása"}},
      {false, true, {"K1k"}, {"Beszállítók feldolgozása", "Számlák feldolgozása", "Kisker számlák feldolgozása", "Egyéb forgalom feldolgozása"}},
      {true, false, {"K1k", "D1d"},
       {"Beszállítók feldolgozása", "Egyéb forgalom feldolgozása", "Számlák feldolgozása", "Kisker számlák feldolgozása",
        "Dohány számlák feldolgozása"}},
  };
  for (const auto& c : cases) {
    rt::registerFunction("LVOZOVE", [on = c.lvozove](rt::Args) { return Value(on); });
    rt::registerFunction("LMEPOV", [on = c.lmepov](rt::Args) { return Value(on); });
    captions.clear();
    q1();
    std::vector<std::string> got;
    for (size_t i = 1; i < rows.size(); ++i) got.push_back(rows[i].biz);
    EXPECT_EQ(got, c.biz) << c.lvozove << c.lmepov;
    EXPECT_EQ(captions, c.captions) << c.lvozove << c.lmepov;
    for (size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kod, "Eladás    ");
      EXPECT_EQ(rows[i].sign, -1);
      if (c.lvozove) {
        EXPECT_GT(rows[i].fejfile, 0);
        EXPECT_GT(rows[i].tetfile, 0);
        EXPECT_NE(rows[i].fejfile, rows[i].tetfile);
      } else {
        EXPECT_EQ(rows[i].fejfile, 0);
      }
    }
    EXPECT_EQ(archiveDir(), "") << "the archive selection is reset";
  }
}

TEST_F(TurnoverCard, AnEnglishUserGetsEnglishTexts) {
  rt::publics::set("R_Nyelv", 3);
  openings[1] = {2, 20};
  seed("szlafej", {invoiceHead("E1", ymd(2024, 2, 1), 1)});
  seed("szlatet", {invoiceLine("E1", kArticle, 1, 1, 1)});
  q1();
  EXPECT_EQ(browseTitle, "Csavar M6 turnover (2024.01.01-2024.03.31)");
  EXPECT_NE(browseHelp.find(",Enter:Voucher,F4:Turnover"), std::string::npos) << browseHelp;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kod, "Op. amount");
  EXPECT_EQ(rows[1].kod, "Selling   ");
  ASSERT_TRUE(columns.isArray());
  EXPECT_EQ(columns.asArray()->at(7).asArray()->at(1).stringOr(""), "Amount with;sign");
  rt::publics::set("R_Nyelv", 1);
}

TEST_F(TurnoverCard, DatesSortInEveryDateFormatAndAnEmptyEndIsToday) {
  rt::currentTask().settings.dateFormat = "mm/dd/yy";
  seed("Bszfej", {supplyHead(1, ymd(2024, 1, 5), 1), supplyHead(2, ymd(2024, 3, 31), 1)});
  seed("Bsztet", {supplyLine(1, kArticle, 1, 1, 1), supplyLine(2, kArticle, 1, 1, 1)});
  seed("szlafej", {invoiceHead("X1", ymd(2023, 12, 30), 1)});
  seed("szlatet", {invoiceLine("X1", kArticle, 1, 1, 1)});
  card(1, kArticle, ymd(2023, 12, 1), rt::Date());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].date, ymd(2023, 12, 30));
  EXPECT_EQ(rows[2].date, ymd(2024, 1, 5));
  EXPECT_EQ(rows[3].date, ymd(2024, 3, 31)) << "the empty end of the period is today";
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
}

TEST_F(TurnoverCard, EscBetweenPassesStopsWithEverythingPutBack) {
  seed("Bszfej", {supplyHead(1, ymd(2024, 1, 5), 1)});
  seed("Bsztet", {supplyLine(1, kArticle, 5, 1, 1)});
  rt::currentTask().settings.deleted = false;
  // The supply pass asks once per line and once after the pass: Esc comes after the pass.
  keys = {0, 27};
  const int callerArea = table::workAreas().current();
  q1();
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(captions, (std::vector<std::string>{"Beszállítók feldolgozása"}));
  EXPECT_EQ(windowsClosed, windowsOpened) << "no window of the caller is closed";
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  EXPECT_EQ(table::workAreas().current(), callerArea);
  EXPECT_EQ(archiveDir(), "");
  expectWorkTableReleased();
}

TEST_F(TurnoverCard, ConfirmedStopInsideAPassEndsThatPassOnly) {
  seed("Bszfej", {supplyHead(1, ymd(2024, 1, 5), 1), supplyHead(2, ymd(2024, 1, 6), 1)});
  seed("Bsztet", {supplyLine(1, kArticle, 5, 1, 1), supplyLine(2, kArticle, 5, 1, 1)});
  seed("szlafej", {invoiceHead("X1", ymd(2024, 2, 1), 1)});
  seed("szlatet", {invoiceLine("X1", kArticle, 1, 1, 1)});
  // First line: Esc, then "Kilép" in the question box.
  keys = {27};
  answers = {"K"};
  q1();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "A feldolgozást megszakítja ?");
  EXPECT_EQ(boxTitles[0], "Felhasználói megszakítás");
  ASSERT_EQ(rows.size(), 2u);  // opening and the invoice; no supply row
  EXPECT_EQ(rows[1].biz, "X1");
  // "Folytat" goes on.
  keys = {27};
  answers = {"F"};
  q1();
  EXPECT_EQ(rows.size(), 4u);
}

TEST_F(TurnoverCard, DeliveredEightFieldWorkTableIsUpgradedOnce) {
  table::workAreas().closeAll();
  for (const char* f : {"AFWORK.DBF", "AFWORK.NTX"}) std::filesystem::remove(data_ / f);
  table::createTable((data_ / "AFWORK.DBF").string(), {{"DATUM", 'D', 8, 0},
                                                        {"TPHELY", 'N', 2, 0},
                                                        {"PARTNER", 'N', 4, 0},
                                                        {"BIZSZAM", 'N', 8, 0},
                                                        {"MENNYISEG", 'N', 11, 2},
                                                        {"KOD", 'C', 10, 0},
                                                        {"EGYSAR", 'N', 12, 2},
                                                        {"ERTEK", 'N', 13, 2}});
  openings[1] = {2, 20};
  q1();
  ASSERT_EQ(structure.size(), 11u);
  EXPECT_EQ(structure[3].type, 'C');
  EXPECT_EQ(structure[3].len, 11);
  EXPECT_EQ(structure[8].name, "ELOJEL");
  EXPECT_EQ(structure[9].name, "MEGYENLEG");
  EXPECT_EQ(structure[9].len, 11);
  EXPECT_EQ(structure[9].dec, 2);
  EXPECT_EQ(structure[10].name, "EEGYENLEG");
  EXPECT_EQ(structure[10].len, 14);
  EXPECT_EQ(structure[10].dec, 2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].valueBal, 20);
  // The lot-number installation adds its field on top.
  rt::registerFunction("FELHNEV", [](rt::Args) { return Value("Zavobu Med Kft."); });
  q1();
  ASSERT_EQ(structure.size(), 12u);
  EXPECT_EQ(structure[11].name, "GYARISZAM");
  EXPECT_EQ(columns.asArray()->items.back().numberOr(0), 12);
}

TEST_F(TurnoverCard, WithoutTheOpeningStockRoutineTheCardSaysSoBeforeTakingTheWorkTable) {
  rt::unregisterFunction("MNYITO");
  q1();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos) << boxes[0];
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(captions.size(), 0u);
}

TEST_F(TurnoverCard, ASecondWorkstationIsTurnedAwayWhileOneRuns) {
  table::workAreas().closeAll();
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other workstation: AFWORK held as a running card holds it, one row in it.
    table::OpenSpec spec;
    spec.file = (data_ / "AFWORK.DBF").string();
    spec.alias = "AFWORK";
    spec.shared = false;
    const int area = table::workAreas().use(spec);
    char c = area > 0 ? 'y' : 'n';
    if (area > 0) {
      table::workAreas().area(area)->append();
      table::workAreas().area(area)->fieldPut("KOD", Value("OTHER"));
      table::workAreas().area(area)->commit();
    }
    (void)!::write(toParent[1], &c, 1);
    (void)!::read(toChild[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  openings[1] = {1, 1};
  q1();
  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(browses, 0);
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
    return b == "A munkaterületet már más hasznája,|a feldolgozás nem indítható !|Próbálja meg később !";
  }));
  EXPECT_TRUE(openingAsked.empty());
  // The other run's row is untouched.
  table::OpenSpec spec;
  spec.file = (data_ / "AFWORK.DBF").string();
  spec.alias = "AFWORKCHK";
  const int area = table::workAreas().use(spec);
  ASSERT_GT(area, 0);
  ASSERT_EQ(table::workAreas().area(area)->lastRec(), 1u);
  table::workAreas().area(area)->goTo(1);
  EXPECT_EQ(rt::rtrim(table::workAreas().area(area)->fieldGet("KOD").stringOr("")), "OTHER");
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

TEST_F(TurnoverCard, EnterOpensTheRowsDocumentAndF4TheTurnoverListsOfTheRun) {
  seed("szlafej", {invoiceHead("SZ-9", ymd(2024, 2, 1), 1)});
  seed("szlatet", {invoiceLine("SZ-9", kArticle, 1, 1, 1)});
  std::vector<std::vector<Value>> invoices, lists;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    invoices.push_back({a[1], a[2]});
    return Value(true);
  });
  rt::registerFunction("FORGLISTA", [&](rt::Args a) {
    lists.push_back({a[1], a[2], a[3]});
    return Value();
  });
  onBrowse = [&] {
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goBottom();
    rt::evalBlock(enterBlock);
    ASSERT_TRUE(hotKeys.count(-3));
    rt::evalBlock(hotKeys[-3]);
  };
  q1(0);
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0][0].stringOr(""), "SZ-9      ") << "the number as the header keeps it";
  EXPECT_EQ(invoices[0][1].numberOr(0), 4);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0][0].numberOr(-1), 0) << "all sites";
  EXPECT_EQ(rt::rtrim(lists[0][1].stringOr("")), kArticle);
  ASSERT_TRUE(lists[0][2].isArray());
  EXPECT_EQ(lists[0][2].asArray()->at(1).asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(lists[0][2].asArray()->at(2).asDate(), ymd(2024, 3, 31));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// An installation whose documents lie one level up (the data path list goes on with "..\"): the
// retail copies are read from "..\KKER\", found whatever case the folder is written in, and not
// from a "KKER\" beside the data.
TEST_F(TurnoverRetail, RetailCopiesBesideDocumentsInTheParentFolder) {
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_)) {
    const std::string f = rt::upper(e.path().filename().string());
    if (f.starts_with("SZLAF") || f.starts_with("SZLAT")) std::filesystem::remove(e.path());
  }
  makeCatalogueTable("SZLAFEJ", (dir_ / "SZLAFEJ.DBF").string());
  makeCatalogueTable("SZLATET", (dir_ / "SZLATET.DBF").string());
  std::filesystem::create_directories(dir_ / "kker");
  makeCatalogueTable("SZLAFEJ", (dir_ / "kker" / "szlafej.dbf").string());
  makeCatalogueTable("SZLATET", (dir_ / "kker" / "szlatet.dbf").string());
  ASSERT_TRUE(rt::writeFileAtomic((data_ / "SETPATH.DEF").string(), "..\\\r\n"));
  access_detail::resetForTests();
  access_detail::setRetryWait([](int) {});
  ASSERT_EQ(FILEPATH("SZLAFEJ.DBF"), "..\\SZLAFEJ.DBF");
  seed("szlafej", {{{"SZAMLSZAM", Value("P1")}, {"SZALLDAT", Value(ymd(2024, 2, 1))}, {"KTELEPKOD", Value(1)}}});
  seed("szlatet", {{{"SZAMLSZM", Value("P1")}, {"CIKKSZAM", Value("CSAVAR")}, {"ELMENNY", Value::number(1, 2)}}});
  seedCopy("..\\KKER\\", "K", "szlafej", {{{"SZAMLSZAM", Value("K1")}, {"SZALLDAT", Value(ymd(2024, 2, 2))}, {"KTELEPKOD", Value(1)}}});
  seedCopy("..\\KKER\\", "K", "szlatet", {{{"SZAMLSZM", Value("K1")}, {"CIKKSZAM", Value("CSAVAR")}, {"ELMENNY", Value::number(1, 2)}}});
  seedCopy("KKER\\", "K", "szlafej", {{{"SZAMLSZAM", Value("K9")}, {"SZALLDAT", Value(ymd(2024, 2, 3))}, {"KTELEPKOD", Value(1)}}});
  seedCopy("KKER\\", "K", "szlatet", {{{"SZAMLSZM", Value("K9")}, {"CIKKSZAM", Value("CSAVAR")}, {"ELMENNY", Value::number(1, 2)}}});
  rt::registerFunction("LVOZOVE", [](rt::Args) { return Value(true); });
  card(1, "CSAVAR", ymd(2024, 1, 1), ymd(2024, 3, 31));
  std::vector<std::string> got;
  for (size_t i = 1; i < rows.size(); ++i) got.push_back(rows[i].biz);
  EXPECT_EQ(got, (std::vector<std::string>{"P1", "K1k"}));
  EXPECT_EQ(archiveDir(), "");
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

// Another window starts a card while this one shows its rows: it is turned away by the work
// table's lock, and this card's F4 still lists its own site, article and period.
TEST_F(TurnoverCard, AnotherWindowsCardLeavesThisRunsPeriodAlone) {
  openings[1] = {1, 1};
  std::vector<std::vector<Value>> lists;
  rt::registerFunction("FORGLISTA", [&](rt::Args a) {
    lists.push_back({a[1], a[2], a[3]});
    return Value();
  });
  uint32_t afterOther = 0;
  onBrowse = [&] {
    const Value f4 = hotKeys[-3];
    {
      rt::Task other("other window");
      rt::TaskScope in(other);
      rt::setTaskDataDir(data_.string());
      card(2, "CSAVAR2", ymd(2024, 2, 1), ymd(2024, 2, 29));
      table::workAreas().closeAll();
    }
    afterOther = table::workAreas().currentArea()->lastRec();
    rt::evalBlock(f4);
  };
  q1(1);
  EXPECT_TRUE(std::count(boxes.begin(), boxes.end(),
                         "A munkaterületet már más hasznája,|a feldolgozás nem indítható !|Próbálja meg később !"));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0][0].numberOr(0), 1);
  EXPECT_EQ(rt::rtrim(lists[0][1].stringOr("")), kArticle);
  EXPECT_EQ(lists[0][2].asArray()->at(1).asDate(), ymd(2024, 1, 1));
  EXPECT_EQ(lists[0][2].asArray()->at(2).asDate(), ymd(2024, 3, 31));
  EXPECT_EQ(afterOther, 1u) << "this card's rows are untouched";
}

}  // namespace
}  // namespace vab::testing
