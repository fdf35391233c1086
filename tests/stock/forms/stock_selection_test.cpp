// The stock selection list: the value functions of its columns, the criteria of the full and the
// short form, and the passes of the list (the article-criteria question, no data, a stopped
// query, the keys and the columns of the short form for one firm).
#include <map>

#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_forms_fixture.h"
#include "stock/forms/stock_selection.h"

namespace vab::testing {
namespace {

std::vector<std::string> headings(const Value& set) {
  std::vector<std::string> r;
  for (const Value& c : set.asArray()->items) {
    if (c.isNumeric()) r.push_back(std::to_string(c.asInt()));
    else if (c.asArray()->at(1).isArray()) r.push_back("look-up:" + std::to_string(c.asArray()->at(3).asInt()));
    else r.push_back(c.asArray()->at(1).stringOr("?"));
  }
  return r;
}

class StockSelection : public StockFormTest {
 protected:
  void SetUp() override {
    StockFormTest::SetUp();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    seedMasters();
    seed("agtor", {{{"ASZAM", Value("E-1")}, {"ANEV", Value("Euró áru")}, {"AUBESZAR", Value::number(2.5)}, {"ABESZDEV", Value("EUR")}},
                   {{"ASZAM", Value("H-1")}, {"ANEV", Value("Forint áru")}, {"AUBESZAR", Value::number(2.5)}, {"ABESZDEV", Value("HUF")}},
                   {{"ASZAM", Value("N-1")}, {"ANEV", Value("Pénznem nélkül")}, {"AUBESZAR", Value::number(2.5)}},
                   {{"ASZAM", Value("X-1")}, {"ANEV", Value("Ismeretlen")}, {"AUBESZAR", Value::number(2.5)}, {"ABESZDEV", Value("XYZ")}}});
    seed("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value::number(400)}}});
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      genlev.push_back({a[3], a[4], a[5], a[6]});
      if (criteria.empty()) return Value::array();
      const Value c = criteria.front();
      criteria.pop_front();
      return c;
    });
    rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
    rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(""); });
    rt::registerFunction("LEKMMG", [this](rt::Args) {
      ++articleQuestions;
      return Value(false);
    });
    rt::registerFunction("MMG", [this](rt::Args a) {
      mmg.push_back(static_cast<int>(a[1].numberOr(0)));
      return Value();
    });
    // The query: the stock table itself unless a test says otherwise.
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args) { return query ? query() : Value(table::workAreas().current()); });
    inBrowse = [this] {
      for (int k : {-2, -4, -5}) keysInBrowse[k] = rt::callFunction("SETKEY_R", {Value(k)});
      return Value();
    };
  }
  // The current record set to warehouse 1 and `article` with quantity and value.
  static void onRecord(const char* article, double qty, double value) {
    const Value raktar = rt::publics::get("raktar");
    seed("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value::number(qty)}, {"RNYITOKE", Value::number(value)}}});
    ASSERT_TRUE(DBSELECT(raktar, Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->seek(Value(std::string("  1") + article), false);
    ASSERT_FALSE(wa->eof());
  }
  struct GenlevSeen {
    Value window, title, columns, attributes;
  };
  std::vector<GenlevSeen> genlev;
  std::deque<Value> criteria;
  std::vector<int> mmg;
  int articleQuestions = 0;
  std::function<Value()> query;
  std::map<int, Value> keysInBrowse;
};

TEST_F(StockSelection, ValueFunctionsOfTheCurrentRecord) {
  const struct {
    const char* article;
    double qty, value;
    const char* stock;
    double average, own, forint;
  } cases[] = {{"E-1", 4, 100, "1", 25, 10, 4000}, {"H-1", 4, 10, "1", 2.5, 10, 10}, {"N-1", 4, 0, "1", 0, 10, 10},
               {"X-1", 4, 0, "1", 0, 10, 0},     {"E-1", 0, 50, "0", 0, 0, 0},      {"H-1", -2, -6, "1", 3, -5, -5}};
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "RAKTAR.DBF");
    makeCatalogueTable("RAKTAR", (data_ / "RAKTAR.DBF").string());
    onRecord(c.article, c.qty, c.value);
    EXPECT_EQ(stock::VANKESZL(), c.stock) << c.article << " " << c.qty;
    EXPECT_DOUBLE_EQ(stock::ATLAGAR(), c.average) << c.article << " " << c.qty;
    EXPECT_DOUBLE_EQ(stock::DEVKESZAR(), c.own) << c.article << " " << c.qty;
    EXPECT_DOUBLE_EQ(stock::DEVKESZAR(Value(1)), c.forint) << c.article << " " << c.qty;
  }
  EXPECT_DOUBLE_EQ(rt::callFunction("ATLAGAR", {Value(1), Value("H-1"), Value(0)}).numberOr(-1), 3) << "arguments are ignored";
}

TEST_F(StockSelection, CriteriaOfTheFullAndTheShortForm) {
  const size_t stockColumns = rt::publics::get("RaktFoSp").asArray()->size();
  rt::publics::set("lFemir", true);
  rt::publics::set("lEgzaktAr", false);
  for (Value form : {Value(), Value(1)}) EXPECT_TRUE(stock::RAKT_LEV2(form).asArray()->at(1).asArray()->items.empty());
  rt::publics::set("lEgzaktAr", true);
  stock::RAKT_LEV2(Value(1));
  ASSERT_EQ(genlev.size(), 3u);
  EXPECT_EQ(genlev[0].title.stringOr(""), "Készlet leválogatás");
  EXPECT_EQ(genlev[0].window.asArray()->at(1).numberOr(0), 1);
  EXPECT_EQ(genlev[1].window.asArray()->at(1).numberOr(0), 6);
  EXPECT_EQ(genlev[1].window.asArray()->at(2).numberOr(0), 7);
  const auto full = headings(genlev[0].columns);
  ASSERT_EQ(full.size(), stockColumns + 2);
  EXPECT_EQ(full[full.size() - 2], "look-up:8");
  EXPECT_EQ(full.back(), "0 készl.kell=0/nem=1");
  const auto shortNoBatch = headings(genlev[1].columns);
  EXPECT_EQ(shortNoBatch, (std::vector<std::string>{"2", "1", "look-up:2", "Akt.menny.", "Akt.érték", "look-up:8", "0 készl.kell=0/nem=1"}))
      << "no batch value without exact prices";
  EXPECT_EQ(headings(genlev[2].columns)[5], "Érték br.elad.áron");
  // One attribute entry per column, the computed names where the list generator needs them.
  for (const auto& g : genlev) EXPECT_EQ(g.attributes.asArray()->size(), g.columns.asArray()->size());
  const auto& a = genlev[0].attributes.asArray()->items;
  EXPECT_TRUE(a[2].isNil()) << "article name";
  EXPECT_EQ(a[3].asArray()->at(4).stringOr(""), "AKTME");
  EXPECT_EQ(a[4].asArray()->at(4).stringOr(""), "AKTERT");
  EXPECT_EQ(a[5].asArray()->at(4).stringOr(""), "ERTAKTAR");
  EXPECT_TRUE(a[a.size() - 2].asArray()->at(7).logicalOr(false)) << "the group criterion's marker";
  EXPECT_EQ(a.back().asArray()->at(4).stringOr(""), "NKESZL");
}

TEST_F(StockSelection, PassesUntilTheCriteriaWindowIsLeft) {
  seed("raktar", {stock(1, "A-100", 10), stock(2, "B-200", 0)});
  const Value oneCriterion = Value::array({Value::array({Value(1), Value(1)})});
  // Pass 1: the whole stock table; pass 2: nothing matches; pass 3: the query stopped; then Esc.
  criteria = {oneCriterion, oneCriterion, oneCriterion};
  int pass = 0;
  std::string emptyWork = "x";
  query = [&]() -> Value {
    ++pass;
    if (pass == 1) return Value(table::workAreas().current());
    if (pass == 2) {
      table::createTable((data_ / "WD1.DBF").string(), {{"REKSZAM", 'N', 10, 0}});
      table::OpenSpec spec;
      spec.file = (data_ / "WD1.DBF").string();
      spec.alias = "WD1";
      const int here = table::workAreas().current();
      table::workAreas().use(spec, table::workAreas().freeArea());
      const int work = table::workAreas().current();
      table::workAreas().select(here);
      return Value(work);
    }
    return Value();
  };
  rt::publics::set("lEgzaktAr", false);
  stock::RAKT_LEV();
  EXPECT_EQ(genlev.size(), 4u);
  EXPECT_EQ(articleQuestions, 3) << "the full form asks for article criteria each pass";
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].title, "Árukészlet leválogatás");
  EXPECT_EQ(articles(browses[0].rows), (std::vector<std::string>{"1/A-100", "2/B-200"}));
  EXPECT_EQ(browses[0].help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Áttekintés:Enter,F4:Forgalom lista,F6:Áruforgalom");
  for (int k : {-2, -4}) EXPECT_TRUE(keysInBrowse[k].isNil()) << k;
  EXPECT_EQ(mmg, std::vector<int>{2}) << "no data said once; a stopped query says nothing";
  EXPECT_EQ(TableDesc(rt::publics::get("raktar")).title(), "Árukészlet");
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-5)}).isNil()) << "F6 is the caller's again";
  EXPECT_TRUE(rt::callFunction("DBSELECT", {rt::publics::get("raktar")}).logicalOr(false)) << "the stock table was not taken for a work table";
  EXPECT_EQ(stockRows().size(), 2u);
}

TEST_F(StockSelection, ShortFormListColumnsAndTheFirmWithCurrencies) {
  seed("raktar", {stock(1, "A-100", 10)});
  rt::publics::set("lEgzaktAr", true);
  rt::publics::set("lFemir", true);
  const struct {
    const char* firm;
    std::vector<std::string> tail, sums;
  } cases[] = {{"DEMO KFT", {"Átlagár", "look-up:9"}, {"Akt.menny.", "Akt.érték", "Érték bruttó;eladási áron"}},
               {"SULAVA KFT", {"Érték;devizában", "Érték;forintosítva", "Átlagár", "look-up:9"},
                {"Akt.menny.", "Akt.érték", "Érték bruttó;eladási áron", "Érték;devizában", "Érték;forintosítva"}}};
  for (const auto& c : cases) {
    browses.clear();
    const std::string firm = c.firm;
    rt::registerFunction("FELHNEV", [firm](rt::Args) { return Value(firm); });
    criteria = {Value::array({Value::array({Value(1), Value(1)})})};
    stock::RAKT_LEV(Value(1));
    ASSERT_EQ(browses.size(), 1u) << c.firm;
    const auto cols = headings(browses[0].columns);
    ASSERT_GE(cols.size(), c.tail.size() + 6);
    EXPECT_EQ(std::vector<std::string>(cols.begin(), cols.begin() + 7),
              (std::vector<std::string>{"2", "1", "look-up:2", "Akt.menny.", "Akt.érték", "Érték bruttó;eladási áron", "look-up:8"}))
        << c.firm;
    EXPECT_EQ(std::vector<std::string>(cols.begin() + 7, cols.end()), c.tail) << c.firm;
    EXPECT_EQ(headings(browses[0].sums), c.sums) << c.firm;
    EXPECT_NE(browses[0].help.find(",F5:Rakt.forg.,F3:Árak,F6:Áruforgalom"), std::string::npos) << browses[0].help;
    for (int k : {-2, -4}) EXPECT_TRUE(keysInBrowse[k].isBlock()) << k;
  }
  EXPECT_EQ(articleQuestions, 0) << "the short form asks no article criteria";
}

}  // namespace
}  // namespace vab::testing
