// The partner price grid: which prices it opens with, and what it writes back after the
// question, for a partner's list and for an article selection. The dialog and the browse are
// stood in: the browse stand-in records the rows and types into them as the clerk would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/partner_grid.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

struct Entry {
  int partner;
  std::string code;
  double price;
  rt::Date from;
  std::string currency;
  rt::Date to;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) {
  return o << e.partner << " " << e.code << " " << e.price << " " << e.from.julian() << " " << e.currency << " " << e.to.julian();
}

class PartnerGridTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("partgrid");
    makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
    openDataDir();
    std::filesystem::create_directories(dir_ / "WORK");
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ", "SAVSETK", "RESTSETK", "SETKEY_R"})
      rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [](rt::Args a) { return Value::array({a[9], a[6], a[7]}); });
    rt::registerFunction("READMODALR", [this](rt::Args) {
      ++reads;
      shownCurrency = util_var("cDev");
      shownEnd = util_var("dVeg");
      for (const auto& [name, v] : typedDialog) rt::assignVar(name, v);
      return Value(dialogKey);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      title = a[3].asArray()->at(1).stringOr("");
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      EXPECT_NE(w, nullptr);
      if (!w) return Value();
      for (w->goTop(); !w->eof(); w->skip()) {
        const std::string code(rt::rtrim(w->fieldGet(1).stringOr("")));
        shown[code] = {w->fieldGet(2).numberOr(-1), w->fieldGet(3).numberOr(-1), w->fieldGet(4).numberOr(-1)};
        if (auto t = typed.find(code); t != typed.end()) w->fieldPut(2, Value::number(t->second, 2));
      }
      return Value();
    });
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("HU")}}});
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"ACSOP", Value("1")},
                            {"AAR1", Value::number(100, 2)}, {"AELSZAR", Value::number(80, 2)}},
                           {{"ASZAM", Value("A-2")}, {"ANEV", Value("Banán")}, {"AAFA", Value("27")}, {"ACSOP", Value("1")},
                            {"AAR1", Value::number(1000, 2)}, {"AELSZAR", Value::number(50, 2)}},
                           {{"ASZAM", Value("B-1")}, {"ANEV", Value("Citrom")}, {"AAFA", Value("5")}, {"ACSOP", Value("2")},
                            {"AAR1", Value::number(10, 2)}},
                       });
  }
  void TearDown() override {
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    closeDataDir();
  }

  static Value util_var(const char* n) {
    Value v;
    rt::findVar(n, v);
    return v;
  }

  void entries(const std::vector<Entry>& rows) {
    std::vector<Row> r;
    for (const Entry& e : rows)
      r.push_back({{"PAPARTKOD", Value(e.partner)}, {"PACIKKSZ", Value(e.code)}, {"PANETAR", Value::number(e.price, 2)},
                   {"PAKEZDDAT", Value(e.from)}, {"PADEVNEM", Value(e.currency)}, {"PAVEGDAT", Value(e.to)}});
    seedTable("PartAr", r);
  }
  std::vector<Entry> stored() {
    std::vector<Entry> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("PartAr"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip()) {
      out.push_back({static_cast<int>(w.fieldGet(1).numberOr(0)), std::string(rt::rtrim(w.fieldGet(2).stringOr(""))),
                     w.fieldGet(3).numberOr(0), w.fieldGet(4).asDate(), std::string(rt::rtrim(w.fieldGet(5).stringOr(""))),
                     w.fieldGet(6).asDate()});
      EXPECT_FALSE(w.isLocked(w.recNo())) << w.recNo();
    }
    return out;
  }
  bool workFilesLeft() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "WORK"))
      if (e.path().filename().string().starts_with("W")) return true;
    return false;
  }

  std::string answer = "I", title;
  int dialogKey = 3, reads = 0, browses = 0;
  std::map<std::string, Value> typedDialog{{"nPart", Value(1)}, {"dKezd", Value(d(3, 1))}, {"dVeg", Value(d(3, 31))}};
  std::map<std::string, double> typed;
  std::map<std::string, std::vector<double>> shown;  // code → W2, W3, W4
  std::vector<std::string> boxes;
  Value shownCurrency, shownEnd;
  std::string workDirWas_;
};

TEST_F(PartnerGridTest, OpensOnThePricesOfTheDayAndWritesWhatChanged) {
  entries({{1, "A-1", 90, d(3, 1), "", d(3, 31)},    // starts on the day
           {1, "A-2", 70, d(2, 1), "", d(12, 31)},   // valid, but older: not shown
           {1, "B-1", 9, d(3, 1), "", d(3, 31)}});   // left as it is
  typed = {{"A-1", 0}, {"A-2", 75}};
  prices::PARTARROGZ();
  EXPECT_EQ(title, "Teszt Kft. partner árjegyzéke, KEREKÍTÉS :Egy tized");
  EXPECT_EQ(shown["A-1"], (std::vector<double>{90, 12.5, 1}));
  EXPECT_EQ(shown["A-2"], (std::vector<double>{0, 0, 0}));  // no price: margin of price I 1000 over 50 is 1900 %, not shown
  EXPECT_EQ(shown["B-1"], (std::vector<double>{9, 0, 3}));   // no purchase price
  EXPECT_EQ(stored(), (std::vector<Entry>{{1, "A-1", 0, d(3, 1), "", d(3, 31)},
                                          {1, "A-2", 70, d(2, 1), "", d(12, 31)},
                                          {1, "B-1", 9, d(3, 1), "", d(3, 31)},
                                          {1, "A-2", 75, d(3, 1), "", d(3, 31)}}));
  EXPECT_FALSE(workFilesLeft());
}

TEST_F(PartnerGridTest, ADeclinedQuestionOrALeftDialogChangesNothing) {
  entries({{1, "A-1", 90, d(3, 1), "", d(3, 31)}});
  typed = {{"A-1", 50}, {"B-1", 5}};
  answer = "N";
  prices::PARTARROGZ();
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].price, 90);
  EXPECT_FALSE(workFilesLeft());
  dialogKey = 27;
  prices::PARTARROGZ();
  EXPECT_EQ(browses, 1);
}

TEST_F(PartnerGridTest, AnOpenedListKeepsItsCurrencyAndEndDateAndOneGroupIsShown) {
  std::ofstream(data_ / "PARTARDV.TXT") << "";
  entries({{1, "A-1", 90, d(3, 1), "EUR", d(4, 30)}, {1, "A-2", 80, d(3, 1), "EUR", d(4, 30)}});
  typedDialog = {{"cACsop", Value("1")}};
  typed = {{"A-2", 85}};
  prices::PARTARROGZ(Value(), Value::array({Value(1), Value(d(3, 1)), Value()}));
  EXPECT_EQ(shownCurrency.stringOr(""), "EUR");
  EXPECT_EQ(shownEnd.asDate(), d(4, 30));
  EXPECT_EQ(shown.size(), 2u);  // group "1": only
  EXPECT_EQ(stored(), (std::vector<Entry>{{1, "A-1", 90, d(3, 1), "EUR", d(4, 30)}, {1, "A-2", 85, d(3, 1), "EUR", d(4, 30)}}));
}

TEST_F(PartnerGridTest, ArticleSelectionChangesPriceIOfStillMatchingArticles) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  const int articles = table::workAreas().current();
  typed = {{"A-1", 110}, {"B-1", 12}};
  // Another workstation renames B-1 while the grid is open: its row is not written.
  rt::registerFunction("KODBROWSE", [this, old = rt::findFunction("KODBROWSE")->fn](rt::Args a) {
    Value r = old(a);
    table::WorkArea& art = *table::workAreas().area(table::workAreas().areaOf("AGTOR"));
    const uint32_t here = art.recNo();
    art.goTo(3);
    art.rlock();
    art.fieldPut(1, Value("B-9"));
    art.unlockAll();
    art.goTo(here);
    return r;
  });
  prices::PARTARROGZ(Value(articles));
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(title, "Árjegyzék karbantartás");
  EXPECT_EQ(shown["A-2"], (std::vector<double>{1000, 0, 2}));  // 1900 % is not shown
  EXPECT_EQ(shown["A-1"][1], 25);
  table::WorkArea& art = *table::workAreas().area(articles);
  std::vector<double> price1;
  for (uint32_t r = 1; r <= 3; ++r) {
    art.goTo(r);
    price1.push_back(art.fieldGet("AAR1").numberOr(0));
  }
  EXPECT_EQ(price1, (std::vector<double>{110, 1000, 10}));
}

TEST_F(PartnerGridTest, ArticleSelectionWithoutCriteriaOpensTheGridOnEveryArticleOnce) {
  int rounds = 0, noData = 0, dropped = 0;
  Value specs;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    ++rounds;
    EXPECT_EQ(a[4].stringOr(""), "Ártábla leválogatás");
    specs = a[6];
    return rounds <= 2 ? Value::array({Value()}) : Value();
  });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("MMG", [&](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
  rt::registerFunction("WORKDEL", [&](rt::Args) { return ++dropped, Value(); });
  // The first query is stopped; the second has neither criterion nor order: the article table.
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args) {
    if (rounds == 1) return Value();
    Value a;
    DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &a);
    return a;
  });
  answer = "N";
  rt::callFunction("FARROGZ");
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown["B-1"], (std::vector<double>{10, 0, 3}));
  EXPECT_EQ(dropped, 0);  // the article table is never dropped as a selection
  ASSERT_EQ(specs.asArray()->size(), 3u);
  EXPECT_TRUE(specs.asArray()->at(2).asArray()->at(7).logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
