// The article selection list over stand-ins for the criteria windows, the sort choice, the list
// builder and the browse: what each variant shows and binds, what later passes see, and what the
// call puts back.
#include "master/articles/article_select.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "master/articles/article_fixture.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::testing {
namespace {

constexpr int F3 = -2, F4 = -3, F5 = -4, F6 = -5;

Value key(int k) { return rt::callFunction("SETKEY_R", {Value(k)}); }
std::string src(const Value& b) { return b.isBlock() ? b.asBlock()->source() : std::string(); }
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

// A column as a word: its field number, or its heading.
std::string colName(const Value& c) {
  if (c.isNumeric()) return std::to_string(c.asInt());
  return c.isArray() ? c.asArray()->at(1).stringOr("?") : "?";
}
std::vector<std::string> names(const Value& list) {
  std::vector<std::string> out;
  if (list.isArray())
    for (const Value& c : list.asArray()->items) out.push_back(colName(c));
  return out;
}

struct Shown {
  std::string title, help, descTitle;
  std::vector<std::string> columns, totals;
  Value colours, edits, enter, rowSource;
  std::map<int, std::string> keys;
};

class ArticleSelect : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A-1")}, {"AMINKESZL", Value::number(5, 2)}}});
    for (const char* n : {"lVanEan", "lEgzaktAr", "lFemir", "lHun"}) {
      Value v;
      rt::publics::tryGet(n, v);
      saved_[n] = v;
    }
    for (const char* n : {"lVanEan", "lEgzaktAr", "lFemir"}) rt::publics::set(n, Value(false));
    rt::publics::set("lHun", Value(true));
    lstSp_ = rt::publics::get("AgtorLstSp");
    rt::registerFunction("AGTOR_LEV2", [this](rt::Args) {
      ++asked;
      if (criteria.empty()) return arr({arr({}), arr({}), Value("Árutörzs leválogatás"), Value("")});
      Value c = criteria.front();
      criteria.pop_front();
      std::vector<Value> fields(c.asArray()->size(), Value(1));
      return arr({c, arr(fields), Value("Árutörzs leválogatás"), Value(" Cikkszám: A")});
    }, 0, 2);
    rt::registerFunction("SORTBEKER", [](rt::Args a) { a.ref(1) = arr({Value(1)}); return Value(); }, 1, 3);
    rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(" / cikkszám"); }, 3, 3);
    rt::registerFunction("TIME", [this](rt::Args) { return Value("10:00:0" + std::to_string(++clock)); }, 0, 0);
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { ++closed; return Value(); }, 0, 0);
    rt::registerFunction("MMG", [this](rt::Args a) { messages.push_back(a[1].asInt()); return Value(); }, 0, 1);
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args a) {
      const std::string name = a[3].stringOr("");
      built.push_back(name);
      criteriaSizes.push_back(a[2].asArray()->size());
      const int rows = listRows.empty() ? 1 : listRows.front();
      if (!listRows.empty()) listRows.pop_front();
      const std::string path = (data_ / (name + ".DBF")).string();
      table::createTable(path, {{"RECNO", 'N', 10, 0}});
      table::OpenSpec spec;
      spec.file = path;
      spec.alias = "W" + name;
      const int area = table::workAreas().use(spec);
      for (int i = 1; i <= rows; ++i) {
        table::workAreas().area(area)->append();
        table::workAreas().area(area)->fieldPut(1, Value(i));
      }
      return Value(area);
    }, 4, 4);
    rt::registerFunction("WORKDEL", [this](rt::Args a) {
      deleted.push_back(a[1].stringOr(""));
      if (a[2].numberOr(0) > 0) table::workAreas().close(static_cast<int>(a[2].numberOr(0)));
      std::filesystem::remove(data_ / (a[1].stringOr("") + ".DBF"));
      return Value();
    }, 1, 2);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.title = a[3].asArray()->at(1).stringOr("");
      s.help = a[3].asArray()->at(2).stringOr("");
      s.descTitle = TableDesc(rt::publics::get("agtor")).title();
      s.columns = names(a[4]);
      s.totals = names(a[5]);
      s.colours = a[8];
      s.enter = a[12];
      s.rowSource = a[13];
      s.edits = a[14];
      for (int k : {F3, F4, F5, F6}) s.keys[k] = src(key(k));
      shown.push_back(s);
      if (inside) inside();
      return Value::array();
    }, 0, 19);
  }
  void TearDown() override {
    for (const auto& [n, v] : saved_) rt::publics::set(n, v);
    rt::publics::set("AgtorLstSp", lstSp_);
    ArticleTest::TearDown();
  }

  // Criteria of the first window: the code row, and the below-minimum row when `belowMin`.
  static Value firstCriteria(bool belowMin = false) {
    std::vector<Value> rows(20, arr({Value(""), Value("")}));
    rows[0] = arr({Value("A"), Value("B")});
    if (belowMin) rows[19] = arr({Value("I"), Value("I")});
    return arr(rows);
  }

  std::deque<Value> criteria;
  std::deque<int> listRows;
  std::vector<std::string> built, deleted;
  std::vector<size_t> criteriaSizes;
  std::vector<int64_t> messages;
  std::vector<Shown> shown;
  std::function<void()> inside;
  int asked = 0, closed = 0, clock = 0;
  std::map<std::string, Value> saved_;
  Value lstSp_;
};

const std::vector<std::string> kStockCols{"1", "2", "Klt. menny.", "Klt. érték", "Klt.akt.ért", "3", "8", "4", "5", "6", "9", "10",
                                          "11", "12", "13", "14", "7", "15", "16", "17", "18", "19", "20"};

TEST_F(ArticleSelect, EscapeAtTheCriteriaEndsAndGivesTheKeysBack) {
  rt::callFunction("SETKEY_R", {Value(F3), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||Mine()}"))});
  criteria = {firstCriteria()};
  articles::AGTOR_LEV(Value(1));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(closed, 2);  // once after the sort order, once at the end
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].keys[F3], "{||RAKT_LST(0,ASZAM,4)}");
  EXPECT_EQ(src(key(F3)), "{||Mine()}");
  EXPECT_EQ(src(key(F4)), "");
}

TEST_F(ArticleSelect, LaterPassesShowTheSameColumnsAndTheSharedSetStays) {
  struct Case {
    Value tip;
    std::vector<std::string> columns;
  } cases[] = {{Value(1), kStockCols}, {Value(), names(rt::publics::get("AgtorLstSp"))}};
  for (const Case& c : cases) {
    shown.clear();
    built.clear();
    deleted.clear();
    const std::vector<std::string> setBefore = names(rt::publics::get("AgtorLstSp"));
    ASSERT_FALSE(setBefore.empty());
    criteria = {firstCriteria(), firstCriteria(), firstCriteria()};
    // Supply columns are inserted in every pass.
    rt::registerFunction("LSULAVA", [](rt::Args) { return Value(true); }, 0, 0);
    articles::AGTOR_LEV(c.tip);
    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) {
      EXPECT_EQ(s.columns, shown[0].columns) << colName(c.tip);
      EXPECT_EQ(s.title, "Árutörzs leválogatás Cikkszám: A / cikkszám");
      EXPECT_EQ(s.descTitle, s.title);
    }
    EXPECT_EQ(names(rt::publics::get("AgtorLstSp")), setBefore);
    EXPECT_EQ(deleted, built);
    EXPECT_EQ(built.size(), 3u);
    EXPECT_NE(built[0], built[1]);
  }
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), "Árutörzs");
}

TEST_F(ArticleSelect, VariantsColumnsKeysAndHelp) {
  const std::string stock = ",F3:Készlet,F4:Forgalom";
  struct Case {
    Value tip;
    std::vector<std::string> columns;  // empty: none handed over
    std::string title, help, enter, f3, f4;
    size_t edits;
  } cases[] = {
      {Value(2), {"1", "2", "3", "Akt.menny.", "6", "7", "Fogy.ár   ", "15", "Fogy.ár   ", "16", "Fogy.ár   ", "17", "Fogy.ár   "},
       "Árjegyzék", "," + LMG(3) + stock, "{||AGTOR_KARB(ASZAM,4)}", "{||RAKT_LST(0,ASZAM,4)}", "{||FORGLISTA(0,ASZAM)}", 13},
      {Value(3), {"1", "2", "7", "15", "16", "17"}, "", ",Enter:Ár módosítás,F3:Ár felszedés,F4:Ár beírás", "{||AG_KARB1(nListTip)}",
       "{||AGARFELSZ()}", "{||AGARBEIR()}", 6},
      {Value(4), {"1", "2", "13"}, "", ",Enter:Ár módosítás,F3:Ár felszedés,F4:Ár beírás", "{||AG_KARB1(nListTip)}", "{||AGARFELSZ(1)}",
       "{||AGARBEIR(1)}", 3},
      {Value(5), {"1", "7", "15", "16", "17", "2"}, "", ",F4:Ár módosítás", "{||AGTOR_KARB(ASZAM,4)}", "{||RAKT_LST(0,ASZAM,4)}",
       "{||ARKORR(nWork)}", 6},
      {Value(9), {}, "", "," + LMG(3) + stock, "{||AGTOR_KARB(ASZAM,4)}", "{||RAKT_LST(0,ASZAM,4)}", "{||FORGLISTA(0,ASZAM)}", 0},
  };
  Value priceEdits;
  for (const Case& c : cases) {
    shown.clear();
    criteria = {firstCriteria()};
    Value aAr;
    inside = [&] { rt::findVar("aAr", aAr); };
    articles::AGTOR_LEV(c.tip);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    const std::string tip = colName(c.tip);
    EXPECT_EQ(s.columns, c.columns) << tip;
    EXPECT_EQ(s.title, c.title.empty() ? "Árutörzs leválogatás Cikkszám: A / cikkszám" : c.title) << tip;
    EXPECT_EQ(s.descTitle, s.title) << tip;
    EXPECT_EQ(s.help, WMG("K") + c.help + ",F6:Leltári ív") << tip;
    EXPECT_EQ(src(s.enter), c.enter) << tip;
    EXPECT_EQ(s.keys.at(F3), c.f3) << tip;
    EXPECT_EQ(s.keys.at(F4), c.f4) << tip;
    EXPECT_EQ(s.keys.at(F6), "{||LELTARIV(nWork,aMezok[3])}") << tip;
    EXPECT_EQ(s.edits.isArray() ? s.edits.asArray()->size() : 0u, c.edits) << tip;
    EXPECT_TRUE(s.totals.empty()) << tip;
    if (c.tip.asInt() == 3 || c.tip.asInt() == 4) {
      ASSERT_TRUE(aAr.isArray());
      EXPECT_EQ(aAr.asArray()->at(1).numberOr(-1), 0);
    }
    if (c.tip.asInt() == 5) priceEdits = s.edits;
  }
  // Variant 5: the prices are edited in the cell, code and name not.
  ASSERT_TRUE(priceEdits.isArray());
  std::vector<int> flags;
  for (const Value& f : priceEdits.asArray()->items) flags.push_back(f.isNil() ? -1 : f.logicalOr(true));
  EXPECT_EQ(flags, (std::vector<int>{0, -1, -1, -1, -1, 0}));
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), "Árutörzs");
}

TEST_F(ArticleSelect, PriceListTitleInEveryLanguageAndGrossAfterNet) {
  rt::publics::set("lHun", Value(false));
  for (int lang : {1, 2, 3}) {
    shown.clear();
    rt::publics::set("R_Nyelv", Value(lang));
    criteria = {firstCriteria()};
    articles::AGTOR_LEV(Value(2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Árjegyzék") << lang;
    EXPECT_EQ(shown[0].columns[6], "V.preis   ");
  }
  rt::publics::set("R_Nyelv", Value(1));
}

TEST_F(ArticleSelect, StockVariantWithOrdersTotalsMarksAndInsertedColumns) {
  struct Case {
    bool orders, belowMin, lsulava;
    size_t stockPos, p;
  } cases[] = {{false, false, false, 3, 8}, {true, false, false, 5, 10}, {false, true, true, 3, 8}, {true, true, true, 5, 10}};
  for (const Case& c : cases) {
    shown.clear();
    criteria = {firstCriteria(c.belowMin)};
    if (c.lsulava) rt::registerFunction("LSULAVA", [](rt::Args) { return Value(true); }, 0, 0);
    else rt::unregisterFunction("LSULAVA");
    // The quantity cell of an article at its minimum of 5 is marked, above it not.
    double stock = 0;
    rt::registerFunction("AKTKESZC", [&stock](rt::Args) { return Value::number(stock, 2); }, 3, 3);
    Value low, high;
    inside = [&] {
      const Value& colours = shown.back().colours;
      const Value rule = colours.asArray()->at(colours.asArray()->size());
      stock = 5;
      low = rule.asBlock()->call(rt::Args{});
      stock = 5.5;
      high = rule.asBlock()->call(rt::Args{});
    };
    articles::AGTOR_LEV(Value(1), c.orders);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    const std::string what = std::to_string(c.orders) + std::to_string(c.belowMin);
    std::vector<std::string> want = kStockCols;
    if (c.orders) want.insert(want.begin() + 2, {"Saját rend.", "Vevői rend."});
    if (c.lsulava)
      want.insert(want.begin() + static_cast<long>(c.p - 1),
                  {"Ut.száll.;menny.", "Ut.száll.;értéke", "Készl.érték;ut.dev.sz-val", "Dev.sz."});
    if (c.belowMin) want.insert(want.begin() + static_cast<long>(c.p - 1), "14");
    EXPECT_EQ(s.columns, want) << what;
    std::vector<std::string> totals(want.begin() + 2, want.begin() + static_cast<long>(c.stockPos) + 2);
    if (c.lsulava) totals.insert(totals.end(), {"Készl.érték;ut.dev.sz-val", "Ut.száll.;értéke"});
    EXPECT_EQ(s.totals, totals) << what;
    ASSERT_EQ(s.colours.asArray()->size(), c.stockPos) << what;
    EXPECT_EQ(src(s.colours.asArray()->at(1)), "{||if(Deleted(),{1,2},{3,4})}");
    EXPECT_EQ(src(s.colours.asArray()->at(c.stockPos)), "{||if(KSzEll(),{3,4},{1,2})}");
    EXPECT_EQ(low.asArray()->at(1).numberOr(0), 1) << what;
    EXPECT_EQ(high.asArray()->at(1).numberOr(0), 3) << what;
    // The edit flags cover the variant's own columns only.
    EXPECT_EQ(s.edits.asArray()->size(), kStockCols.size() + (c.orders ? 2 : 0)) << what;
  }
}

TEST_F(ArticleSelect, F5GoesToTheBarcodesWhenBothWantIt) {
  struct Case {
    bool ean, exact, femir;
    std::string f5, caption;
  } cases[] = {{false, false, false, "", ""},
               {false, true, false, "{||KONSZKESZL(ASZAM)}", ",F5:Rakt.forg."},
               {true, false, false, "{||EANDISP(ASZAM)}", ",F5:Ean kódok"},
               {true, true, false, "{||EANDISP(ASZAM)}", ",F5:Ean kódok"},
               {true, false, true, "{||KONSZKESZL(ASZAM)}", ",F5:Rakt.forg."}};
  for (const Case& c : cases) {
    shown.clear();
    rt::publics::set("lVanEan", Value(c.ean));
    rt::publics::set("lEgzaktAr", Value(c.exact));
    rt::publics::set("lFemir", Value(c.femir));
    criteria = {firstCriteria()};
    articles::AGTOR_LEV(Value(1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].keys.at(F5), c.f5) << c.ean << c.exact << c.femir;
    EXPECT_EQ(shown[0].help, WMG("K") + "," + LMG(3) + ",F3:Készlet,F4:Forgalom" + c.caption + ",F6:Leltári ív");
  }
}

TEST_F(ArticleSelect, EmptyOrStoppedQueriesAndTheSecondCriteriaWindow) {
  rt::registerFunction("CSAKBIDOMOZI", [](rt::Args) { return Value(true); }, 0, 0);
  std::deque<bool> answers{true, true, false};
  rt::registerFunction("LEKMMG", [&](rt::Args a) {
    EXPECT_EQ(a[1].numberOr(0), 7);
    const bool yes = answers.front();
    answers.pop_front();
    a.ref(2) = Value(yes);
    return Value(yes);
  }, 1, 2);
  rt::registerFunction("LEKABLZAR", [](rt::Args) { return Value(false); }, 0, 1);
  std::deque<bool> extraGiven{true, false};
  rt::registerFunction("AGTOR_LEV22", [&](rt::Args a) {
    EXPECT_EQ(a[1].numberOr(0), 20);
    const bool given = extraGiven.front();
    extraGiven.pop_front();
    if (!given) return arr({arr({}), arr({}), Value("x"), Value("")});
    return arr({arr({arr({Value("SG2"), Value("SG2")})}), arr({Value(25)}), Value("x"), Value(" Forgalmazó: SG2")});
  }, 0, 1);
  criteria = {firstCriteria(), firstCriteria(), firstCriteria()};
  listRows = {1, 0, 1};
  articles::AGTOR_LEV(Value(1));
  EXPECT_EQ(criteriaSizes, (std::vector<size_t>{21, 20, 20}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Árutörzs leválogatás Cikkszám: A Forgalmazó: SG2 / cikkszám");
  EXPECT_EQ(shown[1].title, "Árutörzs leválogatás Cikkszám: A / cikkszám");
  EXPECT_EQ(messages, (std::vector<int64_t>{2}));
  EXPECT_EQ(deleted, built);
}

TEST_F(ArticleSelect, StartsFromTheMenuByName) {
  EXPECT_TRUE(rt::isEntryPoint("AGTOR_LEV"));
  rt::callFunction("AGTOR_LEV", std::vector<Value>{Value(1)});
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace vab::testing
