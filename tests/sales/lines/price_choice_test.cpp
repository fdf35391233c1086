// The price box of a line: sale prices I to III converted into the document currency (IV and
// the partner price not), the partner price preselected or taken unasked, nothing written for a
// view, the price into the entry or the table by the caller's table, the movement's two prices,
// the supply lots of the lot installation, and F6 off while the box is open.
#include "sales/lines/price_choice.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "other_workstation.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/helpers/variants.h"
#include "sales/lines/lines_fixture.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"

namespace vab::testing {
namespace {

using namespace sales::lines;

class PriceChoiceTest : public LineFormTest {
 protected:
  void SetUp() override {
    LineFormTest::SetUp();
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("P1")}, {"AAFA", Value("27")}, {"AAR1", Value(10000, 2)},
                                            {"AAR2", Value(2000, 2)}, {"AAR3", Value(3000, 2)}, {"AAR4", Value(30, 2)}},
                                           {{"ASZAM", Value("P0")}, {"AAFA", Value("27")}, {"AAR1", Value(100, 2)}},
                                           {{"ASZAM", Value("PN")}, {"AAR1", Value(100, 2)}, {"AKESZLKEZ", Value("N")}}});
    invoice("E");
    storedLine("E", 1, "P1", 2, 0, 0, "27");
    header(2, Value(rt::Date::fromYmd(2025, 3, 10)));
    header(6, Value(0));
    header(23, Value(1));
    rt::publics::set("lFemir", Value(false));
    rt::publics::set("nMennyLimit", Value(0));
    box_.emplace("BOXMENU", [this](rt::Args a) {
      Shown s;
      for (const Value& r : a[1].asArray()->items) s.rows.push_back(r.asArray()->at(1).stringOr(""));
      s.title = a[3].stringOr("");
      s.preset = a[4];
      s.left = a[5].asArray()->at(2).numberOr(0);
      s.f6 = SETKEY_R(-5);
      shown.push_back(s);
      return Value(answer);
    });
    close_.emplace("MENUZAR", [this](rt::Args) { return ++closed, Value(); });
    set_.emplace("GETSET", [this](rt::Args a) { return sets.emplace_back(static_cast<int>(a[1].numberOr(0)), a[2].numberOr(-1)), Value(); });
  }
  void TearDown() override {
    set_.reset();
    close_.reset();
    box_.reset();
    for (const char* f : {"ARNEMV.TXT", "ARVALASZ.TXT", "BRELADAR.TXT"}) std::filesystem::remove(data_ / f);
    form::entry_state_detail::reset();
    hotkeys_detail::reset();
    LineFormTest::TearDown();
  }
  void marker(const char* name) { std::ofstream(data_ / name) << "1"; }
  void rate(double r) { header(20, r == 0 ? Value(0) : Value(r, 5)); }

  // The article table standing on the article, as the line's relation keeps it.
  void standOnArticle(const char* article) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(rt::padr(article, 14)), false)) << article;
  }
  // The line table current on line 1 of "E", the article table on its article.
  int onLine(const char* article = "P1") {
    standOnArticle(article);
    onLines();
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    EXPECT_TRUE(w->rlock());
    w->fieldPut(3, Value(rt::padr(article, 14)));
    w->commit();
    w->unlockAll();
    return table::workAreas().current();
  }
  double linePrice() {
    onLines();
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    return w->fieldGet(5).numberOr(-1);
  }
  static void lastKey(int key) { form::SETGETLASTKEY(Value(key)); }

  struct Shown {
    std::vector<std::string> rows;
    std::string title;
    Value preset;
    double left = 0;
    Value f6 = Value("not asked");
  };
  std::vector<Shown> shown;
  int answer = 0;
  int closed = 0;
  std::vector<std::pair<int, double>> sets;

 private:
  std::optional<NamedStandIn> box_, close_, set_;
};

TEST_F(PriceChoiceTest, SalePricesOneToThreeComeAtTheDocumentRateAndFourAsItIs) {
  struct Case {
    double rate;  // 0: a forint document
    bool noConversion;
    int row;
    double price;
  } cases[] = {
      {400, false, 1, 25.00}, {400, false, 2, 5.00},   {400, false, 3, 7.50}, {400, false, 4, 30},
      {400, true, 1, 10000},  {0, false, 1, 10000},    {0, false, 4, 30},     {310.5, false, 1, 32.21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + " row " + std::to_string(c.row) + (c.noConversion ? " ARNEMV" : ""));
    if (c.noConversion) marker("ARNEMV.TXT");
    else std::filesystem::remove(data_ / "ARNEMV.TXT");
    // DEVARSET keeps its answer for a run: each case is a new start.
    sales::variants_detail::reset();
    rate(c.rate);
    answer = c.row;
    const int lines = onLine();
    const Value got = ARVALASZT(Value(), Value(lines), Value(1));
    EXPECT_EQ(table::workAreas().current(), lines);
    EXPECT_EQ(fill(got), fill(Value::number(c.price)));
    EXPECT_EQ(fill(Value::number(linePrice())), fill(Value::number(c.price)));
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].title, "Árak");
  EXPECT_EQ(shown[0].rows.size(), 4u);
  EXPECT_EQ(rt::val(rt::alltrim(shown[0].rows[0])).value, 10000);
  EXPECT_TRUE(shown[0].preset.isNil());
  EXPECT_EQ(shown[0].left, 55);
  EXPECT_EQ(closed, static_cast<int>(shown.size()));
}

TEST_F(PriceChoiceTest, AViewShowsTheBoxButWritesNothingAndEscTakesNothing) {
  rate(400);
  for (int nJel : {3, 4}) {
    answer = 1;
    const int lines = onLine();
    EXPECT_TRUE(ARVALASZT(Value(), Value(lines), Value(nJel)).isNil());
    EXPECT_EQ(linePrice(), 0);
  }
  EXPECT_EQ(shown.size(), 2u);
  answer = 0;
  const int lines = onLine();
  EXPECT_TRUE(ARVALASZT(Value(), Value(lines), Value(2)).isNil());
  EXPECT_EQ(linePrice(), 0);
  // An entry left with Esc shows no box at all.
  lastKey(27);
  answer = 1;
  onLine();
  EXPECT_TRUE(ARVALASZT(Value(), Value(lines), Value(1)).isNil());
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(linePrice(), 0);
}

class PartnerPriceTest : public PriceChoiceTest {
 protected:
  void SetUp() override {
    PriceChoiceTest::SetUp();
    makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
    header(6, Value(1));
    rate(400);
    lookup_.emplace("PARTARVAN", [this](rt::Args a) {
      asked.push_back({a[1], a[2], a[3]});
      if (partnerPrice == 0) return Value::number(0);
      a.ref(3) = Value(rt::Date::fromYmd(2025, 3, 1));
      a.ref(4) = Value("EUR");
      return Value::number(partnerPrice, 2);
    });
  }
  void TearDown() override {
    lookup_.reset();
    PriceChoiceTest::TearDown();
  }
  struct Asked {
    Value partner, article, date;
  };
  std::vector<Asked> asked;
  double partnerPrice = 1234.5;

 private:
  std::optional<NamedStandIn> lookup_;
};

TEST_F(PartnerPriceTest, TheBoxOpensOnThePartnerPriceWhichIsTakenUnconverted) {
  const int lines = onLine();
  answer = 0;
  // Nothing chosen: the partner price found is the answer, the line keeps its price.
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1), Value(true))), "1234.50");
  EXPECT_EQ(linePrice(), 0);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].rows.size(), 5u);
  EXPECT_EQ(shown[0].rows[4], "   1234.50 EUR(2025.03.01)");
  EXPECT_EQ(shown[0].preset.numberOr(0), 5);
  EXPECT_EQ(shown[0].left, 50);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].partner.numberOr(0), 1);
  EXPECT_EQ(rt::rtrim(asked[0].article.stringOr("")), "P1");
  EXPECT_EQ(asked[0].date.asDate(), rt::Date::fromYmd(2025, 3, 10));

  answer = 5;
  onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "1234.50");
  EXPECT_EQ(fill(Value::number(linePrice())), "1234.50");
}

TEST_F(PartnerPriceTest, WithTheMarkerFileThePartnerPriceIsTakenUnasked) {
  marker("ARVALASZ.TXT");
  const int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "1234.50");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(fill(Value::number(linePrice())), "1234.50");
}

TEST_F(PartnerPriceTest, APartnerWithoutItsOwnPriceAnswersZeroAndWithoutAPartnerNothingIsLookedUp) {
  partnerPrice = 0;
  const int lines = onLine();
  answer = 0;
  const Value none = ARVALASZT(Value(), Value(lines), Value(1));
  EXPECT_TRUE(none.isNumeric() && none.asNumber() == 0);
  EXPECT_EQ(shown.back().rows.size(), 4u);
  header(6, Value(0));
  onLine();
  EXPECT_TRUE(ARVALASZT(Value(), Value(lines), Value(1)).isNil());
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PriceChoiceTest, WithTheMarkerFileAPresetRowWithAPriceIsTakenUnasked) {
  marker("ARVALASZ.TXT");
  rate(400);
  int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(2), Value(lines), Value(1))), "5.00");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(fill(Value::number(linePrice())), "5.00");
  // A row beyond the box counts as none: the box opens without a preset.
  answer = 0;
  onLine();
  ARVALASZT(Value(9), Value(lines), Value(1));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].preset.isNil());
  // A row without a price is not taken unasked: the box opens on it.
  lines = onLine("P0");
  ARVALASZT(Value(2), Value(lines), Value(1));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].preset.numberOr(0), 2);
}

TEST_F(PriceChoiceTest, ThePriceGoesIntoTheEntryOrTheTableOfTheCaller) {
  rate(400);
  answer = 1;
  // Into the line form's price entry; the table is left alone.
  int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1), Value(true))), "25.00");
  EXPECT_EQ(sets, (std::vector<std::pair<int, double>>{{5, 25.0}}));
  EXPECT_EQ(linePrice(), 0);

  // Work tables: "WD" takes it in its entry 4, "WX" in its field 5; no header, no rate.
  sets.clear();
  for (const char* name : {"WD1", "WX1"}) {
    table::createTable((data_ / (std::string(name) + ".DBF")).string(),
                       {{"REKSZAM", 'N', 8, 0}, {"CIKK", 'C', 14, 0}, {"MENNY", 'N', 9, 2}, {"AR4", 'N', 10, 2}, {"AR5", 'N', 10, 2}});
    const Value desc = makeDescriptor({name, name, false, {}});
    ASSERT_TRUE(DBSELECT(desc));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->append());
    w->fieldPut(2, Value("P1"));
    w->unlockAll();
    const int work = table::workAreas().current();
    standOnArticle("P1");
    table::workAreas().select(work);
    const bool entry = std::string(name) == "WD1";
    EXPECT_EQ(fill(ARVALASZT(Value(), Value(work), Value(1), entry ? Value(1) : Value())), "10000.00");
    EXPECT_EQ(w->fieldGet(5).numberOr(0), entry ? 0 : 10000);
  }
  EXPECT_EQ(sets, (std::vector<std::pair<int, double>>{{4, 10000.0}}));
}

TEST_F(PriceChoiceTest, ALineLockedAtAnotherWorkstationKeepsItsPriceAndTheBoxCloses) {
  const int lines = onLine();
  auto traces = [] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(rt::workDir()))
      if (e.path().filename().string().rfind("XF", 0) == 0) names.insert(e.path().string());
    return names;
  };
  const auto before = traces();
  OtherWorkstation other(data_ / "SZLATET.DBF", OtherWorkstation::Holds::Record, 1);
  ASSERT_TRUE(other.took());
  answer = 4;
  // The write is given up (the retry question answered no): the call comes back.
  std::vector<std::string> asked;
  NamedStandIn retry("MESSAGEBOX", [&asked](rt::Args a) { return asked.push_back(a[3].stringOr("")), Value("N"); });
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(2))), "30.00");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(table::workAreas().current(), lines);
  other.release();
  EXPECT_EQ(linePrice(), 0);
  // The failed write left its trace line.
  bool traced = false;
  for (const std::string& f : traces()) {
    if (before.count(f)) continue;
    std::ifstream in(f);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("SZLATET") != std::string::npos && text.find("30.00 sikertelen") != std::string::npos) {
      traced = true;
      std::filesystem::remove(f);
    }
  }
  EXPECT_TRUE(traced);
  // Let go, the next choice is written.
  onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(2))), "30.00");
  EXPECT_EQ(fill(Value::number(linePrice())), "30.00");
}

TEST_F(PriceChoiceTest, WrittenIntoTheLineItRefreshesTheLineBrowseAndComesBackToTheArticleTable) {
  auto browse = fakeObj();
  NamedStandIn lineBrowse("GETTBROWS", [&](rt::Args) { return val(browse); });
  std::vector<Value> footers;
  NamedStandIn footing("TFOOTINGFRISS", [&](rt::Args a) { return footers.push_back(a[2]), Value(); });
  rt::PrivateScope scope;
  scope.declare("aTetSumBlock", Value("the footers"));
  answer = 4;
  // As the article-code check calls it: the article table current.
  const int lines = onLine();
  standOnArticle("P1");
  const int articles = table::workAreas().current();
  EXPECT_EQ(fill(ARVALASZT(Value(1), Value(lines))), "30.00");
  EXPECT_EQ(table::workAreas().current(), articles);
  EXPECT_EQ(browse->count("REFRESHCURRENT"), 1);
  ASSERT_EQ(footers.size(), 1u);
  EXPECT_EQ(footers[0].stringOr(""), "the footers");
  EXPECT_EQ(fill(Value::number(linePrice())), "30.00");
  EXPECT_EQ(shown[0].preset.numberOr(0), 1);
}

TEST_F(PriceChoiceTest, F6IsOffWhileTheBoxIsOpenAndBackAfter) {
  const Value callerF6(rt::macroBlock("{||'price box'}"));
  SETKEY_R(-5, callerF6);
  answer = 0;
  const int lines = onLine();
  ARVALASZT(Value(), Value(lines), Value(1), Value(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].f6.isNil());
  EXPECT_EQ(SETKEY_R(-5).asBlock(), callerF6.asBlock());
  // Also after an early return.
  lastKey(27);
  ARVALASZT(Value(), Value(lines), Value(1), Value(true));
  EXPECT_EQ(SETKEY_R(-5).asBlock(), callerF6.asBlock());
}

TEST_F(PriceChoiceTest, GrossPricesBesideTheSalePricesWidenTheBox) {
  marker("BRELADAR.TXT");
  answer = 2;
  const int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "2000.00");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].rows[1].find(" N"), std::string::npos);
  EXPECT_NE(shown[0].rows[1].find("2540.00 B"), std::string::npos);
  EXPECT_EQ(shown[0].left, 42);
}

class LotPriceTest : public PriceChoiceTest {
 protected:
  void SetUp() override {
    PriceChoiceTest::SetUp();
    rt::publics::set("lFemir", Value(true));
  }
  struct Asked {
    Value site, window, area, mode, picture, article, isNew;
  };
  // The lot rows of the supply-lot module, with the available quantities by reference.
  NamedStandIn lotRows(std::vector<std::string> rows, std::vector<double> available, std::vector<Asked>& asked) {
    return NamedStandIn("ARGFELTOLT", [rows, available, &asked](rt::Args a) {
      asked.push_back({a[1], a[2], a[3], a[5], a[6], a[7], a[8]});
      std::vector<Value> lots, texts;
      for (size_t i = 0; i < rows.size(); ++i) {
        lots.push_back(Value::array({Value(static_cast<int>(i + 1)), Value::number(available[i], 3)}));
        texts.push_back(Value::array({Value(rows[i])}));
      }
      a.ref(4) = Value::array(std::move(lots));
      return Value::array(std::move(texts));
    });
  }
};

TEST_F(LotPriceTest, APickedLotGivesItsPriceAndLimitsTheQuantity) {
  std::vector<Asked> asked;
  auto lots = lotRows({"    500.00 N    635.0 B     7.000 db", "    450.00 N    571.5 B     3.000 db"}, {7, 3}, asked);
  answer = 2;
  const int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "450.00");
  EXPECT_EQ(fill(Value::number(linePrice())), "450.00");
  EXPECT_EQ(rt::publics::get("nMennyLimit").numberOr(-1), 3);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].site.numberOr(0), 1);
  EXPECT_EQ(asked[0].area.numberOr(0), lines);
  EXPECT_EQ(asked[0].mode.numberOr(0), 1);
  EXPECT_EQ(asked[0].picture.stringOr(""), "999999999.99");
  EXPECT_EQ(rt::rtrim(asked[0].article.stringOr("")), "P1");
  EXPECT_TRUE(asked[0].isNew.asLogical());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rows.size(), 2u);

  // An article whose stock is not kept gets its sale prices.
  answer = 1;
  onLine("PN");
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "100.00");
  EXPECT_EQ(asked.size(), 1u);
}

// The article's own lots in the document's warehouse: one row per sale price (lots of one price
// merged), each less what the document's other lines at that price take; the picked row gives its
// price and what is left of it as the quantity limit.
TEST_F(LotPriceTest, TheArticlesLotsGiveThePricesAndTheLimit) {
  makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
  makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
  rt::callFunction("BSZFILES", {Value(), Value(10)});
  const auto lot = [](int number, int warehouse, const char* article, double received, double used, double sale, const char* design) {
    appendRecord("beszall", std::vector<std::pair<const char*, Value>>{
                                {"BSZSORSZ", Value(number)}, {"BSZRAKTAR", Value(warehouse)}, {"BSZCIKK", Value(article)},
                                {"BSZMENNY", Value::number(received)}, {"BSZKMENNY", Value::number(used)},
                                {"BSZBESZAR", Value::number(300)}, {"BSZTELADAR", Value::number(sale)}, {"BSZDESIGN", Value(design)}});
  };
  lot(1, 1, "P1", 10, 3, 500, "20240101");
  lot(2, 1, "P1", 4, 1, 450, "20240102");
  lot(3, 1, "P1", 2, 0, 500, "20240103");  // merged into the 500 row
  lot(4, 1, "P1", 6, 6, 400, "20240104");  // used up: no row
  lot(5, 2, "P1", 5, 0, 350, "20240101");  // another warehouse
  lot(6, 1, "P0", 5, 0, 200, "20240101");  // another article
  storedLine("E", 2, "P1", 1, 450, 0, "27");  // another line of the document at 450
  table::workAreas().closeAll();
  answer = 2;
  const int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "450.00");
  EXPECT_EQ(fill(Value::number(linePrice())), "450.00");
  EXPECT_EQ(rt::publics::get("nMennyLimit").numberOr(-1), 2);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].rows.size(), 2u);
  EXPECT_NE(shown[0].rows[0].find("500.00 N"), std::string::npos) << shown[0].rows[0];
  EXPECT_NE(shown[0].rows[0].find("      9.00"), std::string::npos) << shown[0].rows[0];
  EXPECT_NE(shown[0].rows[1].find("450.00 N"), std::string::npos) << shown[0].rows[1];
  EXPECT_NE(shown[0].rows[1].find("      2.00"), std::string::npos) << shown[0].rows[1];
}

TEST_F(LotPriceTest, AnOrderLineGetsTheSalePricesAtTheOrdersRateWithTheCustomersPriceOfTheDeadline) {
  std::vector<Asked> lotAsks;
  auto lots = lotRows({"    500.00 N    635.0 B     7.000 db"}, {7}, lotAsks);
  makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
  std::vector<std::pair<double, rt::Date>> asked;
  NamedStandIn partnerPrices("PARTARVAN", [&](rt::Args a) {
    asked.emplace_back(a[1].numberOr(0), a[3].isDate() ? a[3].asDate() : rt::Date());
    return Value::number(0);
  });
  header(6, Value(7));
  header(8, Value(rt::Date::fromYmd(2025, 4, 30)));
  header(16, Value(400, 5));
  header(20, Value(300, 5));  // the invoice's rate field means nothing to an order
  add("rendtet", {{"RTRENDSZAM", Value(5)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("P1")}});
  const int orders = table::workAreas().current();
  standOnArticle("P1");
  table::workAreas().select(orders);
  answer = 1;
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(orders), Value(1))), "25.00");
  EXPECT_EQ(table::workAreas().areaOf("RENDTET"), orders);
  EXPECT_EQ(table::workAreas().area(orders)->fieldGet(5).numberOr(0), 25);
  EXPECT_TRUE(lotAsks.empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, 7);
  EXPECT_EQ(asked[0].second, rt::Date::fromYmd(2025, 4, 30));
}

TEST_F(LotPriceTest, NoStockGivesOneRowOfPriceZero) {
  std::vector<Asked> asked;
  auto lots = lotRows({}, {}, asked);
  rt::publics::set("nMennyLimit", Value(5));
  answer = 1;
  const int lines = onLine();
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(lines), Value(1))), "0.00");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rows, (std::vector<std::string>{"Nincs készlet az adott áruból !"}));
  EXPECT_EQ(linePrice(), 0);
  EXPECT_EQ(rt::publics::get("nMennyLimit").numberOr(-1), 0);
}

TEST_F(LotPriceTest, WithoutTheLotModuleItSaysSoAndTakesNothing) {
  rt::unregisterFunction("ARGFELTOLT");
  answer = 1;
  const int lines = onLine();
  EXPECT_TRUE(ARVALASZT(Value(), Value(lines), Value(1)).isNil());
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem érhető el ebben a változatban."), std::string::npos);
  EXPECT_EQ(table::workAreas().current(), lines);
}

TEST_F(LotPriceTest, AMovementTakesTheLotsPurchasePriceAndItsNetSalePrice) {
  std::vector<Asked> asked;
  auto lots = lotRows({"    500.00 Besz.ár     7.000 db      1200.00 N.ea.ár"}, {7}, asked);
  header(3, Value(2));
  header(6, Value("P1"));
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg")));
  const int movements = table::workAreas().current();
  standOnArticle("P1");
  table::workAreas().select(movements);
  answer = 1;
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(movements), Value(1))), "500.00");
  EXPECT_EQ(sets, (std::vector<std::pair<int, double>>{{8, 500.0}, {12, 1200.0}}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].site.numberOr(0), 2);
  EXPECT_EQ(asked[0].mode.numberOr(0), 4);
  EXPECT_EQ(asked[0].article.stringOr(""), "P1");
  EXPECT_EQ(rt::publics::get("nMennyLimit").numberOr(-1), 7);

  // Left with PgDn: no price choice at all.
  lastKey(3);
  EXPECT_EQ(ARVALASZT(Value(), Value(movements), Value(1)).numberOr(-1), 0);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PriceChoiceTest, AMovementRowWithoutALotKeepsTheSalePrice) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg")));
  const int movements = table::workAreas().current();
  standOnArticle("P1");
  table::workAreas().select(movements);
  answer = 1;
  EXPECT_EQ(fill(ARVALASZT(Value(), Value(movements), Value(1))), "10000.00");
  EXPECT_EQ(sets, (std::vector<std::pair<int, double>>{{8, 10000.0}}));
}

}  // namespace
}  // namespace vab::testing
