// Supplier purchase prices kept by hand: what the record form stores (and refuses), the run of
// new records carrying supplier and date over, the per-article list that offers to enter the
// first price, its picker use, and the currency columns. The form engine and the browse are
// stood in: the form stand-in types into aGet as the clerk would.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/purchase_prices.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

rt::Date d(int m, int day) { return rt::Date::fromYmd(2024, m, day); }

// What the clerk types into one form: field number → value; `key` ends the form.
struct Typing {
  std::map<int, Value> values;
  int key = 3;
};

class PurchasePriceTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("bszar");
    beforeOpen();
    if (!std::filesystem::exists(data_ / "BSZARAK.DBF")) makeCatalogueTable("BSZARAK", (data_ / "BSZARAK.DBF").string());
    openDataDir();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("BSZARAK")));
    deletedWas_ = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = false;
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("N"); });
    for (const char* n : {"ABLAKZAR", "SAVSETK", "RESTSETK", "SETKEY_R", "KODELLEDIT", "DATELL1"})
      rt::registerFunction(n, [](rt::Args) { return Value(true); });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      titles.push_back(a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : a[3].stringOr(""));
      Value aGet;
      EXPECT_TRUE(rt::findVar("aGet", aGet));
      presets.push_back(aGet.asArray()->items);
      if (forms.empty()) return Value(27);
      const Typing t = forms.front();
      forms.pop_front();
      for (const auto& [n, v] : t.values) aGet.asArray()->at(n) = v;
      return Value(t.key);
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browses;
      browseArgs.assign(a.span().begin(), a.span().end());
      table::WorkArea* w = table::workAreas().currentArea();
      EXPECT_NE(w, nullptr);
      // The rows the browse can reach: from where it opens, within its top and bottom conditions.
      rows.clear();
      const Value top = a[10], bottom = a[11];
      if (a[3].isArray() && a[3].asArray()->size() >= 4 && a[3].asArray()->at(4).isBlock()) rt::evalBlock(a[3].asArray()->at(4));
      for (; w && !w->eof(); w->skip()) {
        if (bottom.isBlock() && rt::evalBlock(bottom).logicalOr(false)) break;
        if (top.isBlock() && rt::evalBlock(top).logicalOr(false)) continue;
        if (w->deleted() && rt::currentTask().settings.deleted) continue;
        rows.emplace_back(rt::rtrim(w->fieldGet(1).stringOr("")), w->fieldGet(4).numberOr(0));
        if (euroCol > 0) euro.push_back(rt::evalBlock(a[4].asArray()->at(euroCol).asArray()->at(2)).numberOr(-1));
      }
      return browseAnswer;
    });
    seedTable("deviza", std::vector<Row>{{{"DEVKOD", Value("EUR")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value::number(300, 4)}},
                                         {{"DEVKOD", Value("USD")}, {"DEVEGYS", Value(100)}, {"DEVARF", Value::number(0, 4)}},
                                         {{"DEVKOD", Value("JPY")}, {"DEVEGYS", Value(100)}, {"DEVARF", Value::number(250, 4)}}});
  }
  virtual void beforeOpen() {}

  void TearDown() override {
    rt::currentTask().settings.deleted = deletedWas_;
    closeDataDir();
  }

  void prices(const std::vector<std::tuple<const char*, int, rt::Date, double>>& rows, bool deleted = false) {
    std::vector<Row> r;
    for (const auto& [code, supplier, date, price] : rows)
      r.push_back({{"BACIKK", Value(code)}, {"BASZALL", Value(supplier)}, {"BADATUM", Value(date)}, {"BAAR", Value::number(price, 2)}});
    seedTable("BSZARAK", r, deleted);
  }

  std::vector<std::tuple<std::string, int, rt::Date, double>> stored() {
    std::vector<std::tuple<std::string, int, rt::Date, double>> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("BSZARAK"), Value(false), Value(0)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (w.goTop(); !w.eof(); w.skip())
      if (!w.deleted())
        out.emplace_back(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))), static_cast<int>(w.fieldGet(2).numberOr(0)),
                         w.fieldGet(3).asDate(), w.fieldGet(4).numberOr(0));
    return out;
  }

  std::deque<Typing> forms;
  std::vector<std::string> titles, boxes;
  std::vector<std::vector<Value>> presets;
  std::string answer = "N";
  int browses = 0;
  size_t euroCol = 0;
  std::vector<double> euro;
  std::vector<Value> browseArgs;
  Value browseAnswer;
  std::vector<std::pair<std::string, double>> rows;
  bool deletedWas_ = true;
};

using Rec = std::tuple<std::string, int, rt::Date, double>;

TEST_F(PurchasePriceTest, TheFormStoresOnlyAWholeRecordWithAPositivePrice) {
  const Value full[] = {Value("A-1"), Value(12), Value(d(3, 1)), Value::number(150, 2)};
  const struct {
    int missing;  // field left empty (0: none)
    double price;
    int key;
    bool stored;
  } cases[] = {{0, 150, 3, true}, {0, 150, 27, false}, {0, 0, 3, false}, {0, -5, 3, false}, {1, 150, 3, false},
               {2, 150, 3, false}, {3, 150, 3, false}};
  for (const auto& c : cases) {
    Typing t;
    for (int n = 1; n <= 4; ++n) t.values[n] = full[n - 1];
    t.values[4] = Value::number(c.price, 2);
    if (c.missing == 1) t.values[1] = Value(std::string(14, ' '));
    if (c.missing == 2) t.values[2] = Value(0);
    if (c.missing == 3) t.values[3] = Value(rt::Date());
    t.key = c.key;
    forms = {t};
    boxes.clear();
    const size_t before = stored().size();
    EXPECT_EQ(prices::BSZAR_KARB(1), c.stored) << c.missing << " " << c.price << " " << c.key;
    EXPECT_EQ(stored().size(), before + (c.stored ? 1 : 0));
    EXPECT_EQ(boxes.size(), !c.stored && c.key == 3 ? 1u : 0u) << c.missing << " " << c.price;
  }
  EXPECT_EQ(titles.front(), "Beszállító ár adat felvitele");
  EXPECT_EQ(stored(), (std::vector<Rec>{Rec{"A-1", 12, d(3, 1), 150}}));
}

TEST_F(PurchasePriceTest, ARunOfNewRecordsCarriesSupplierAndDateOverAndEndsOnCancel) {
  forms = {Typing{{{1, Value("A-1")}, {2, Value(7)}, {3, Value(d(3, 5))}, {4, Value::number(10, 2)}}},
           Typing{{{1, Value("A-2")}, {4, Value::number(20, 2)}}}, Typing{{}, 27}};
  rt::callFunction("BSZAR_FELV");
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_TRUE(rt::isEmpty(presets[0][1]));
  EXPECT_EQ(presets[1][1].numberOr(0), 7);
  EXPECT_EQ(presets[1][2].asDate(), d(3, 5));
  EXPECT_TRUE(rt::isEmpty(presets[1][0]));  // the article is not carried over
  EXPECT_EQ(stored(), (std::vector<Rec>{Rec{"A-1", 7, d(3, 5), 10}, Rec{"A-2", 7, d(3, 5), 20}}));
}

TEST_F(PurchasePriceTest, AnArticleWithoutPricesIsOfferedTheFormNeverABlankRecord) {
  prices({{"A-10", 3, d(2, 1), 99}});
  // "N": no list, nothing stored.
  answer = "N";
  EXPECT_TRUE(prices::BSZAR_LIST(Value(4), Value("A-1"), Value(true)).isNil());
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs az adott cikkből ártábla !|Rögzít ?"});
  EXPECT_EQ(browses, 0);
  // "I" and the form left: still nothing stored and no list.
  answer = "I";
  forms = {Typing{{{2, Value(5)}}, 27}};
  EXPECT_TRUE(prices::BSZAR_LIST(Value(4), Value("A-1"), Value(true)).isNil());
  EXPECT_EQ(browses, 0);
  EXPECT_EQ(stored().size(), 1u);
  // "I" and a whole record: the form starts on the article, the list opens on the new record.
  forms = {Typing{{{2, Value(5)}, {3, Value(d(3, 1))}, {4, Value::number(1000, 2)}}}};
  euroCol = 4;
  browseAnswer = Value::array({Value(5), Value::number(1000, 2)});
  const Value picked = prices::BSZAR_LIST(Value(4), Value("A-1"), Value(true));
  EXPECT_EQ(std::string(rt::rtrim(presets.back()[0].stringOr(""))), "A-1");
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"A-1", 1000}}));
  EXPECT_EQ(euro, std::vector<double>{3.3});
  EXPECT_EQ(picked.asArray()->at(1).numberOr(0), 5);
  // Picker use: supplier and price answered, no Enter action.
  EXPECT_EQ(browseArgs[5].numberOr(0), 2);
  EXPECT_EQ(browseArgs[6].numberOr(0), 4);
  EXPECT_TRUE(browseArgs[11].isNil());
  EXPECT_EQ(browseArgs[1].asArray()->at(2).numberOr(0), 20);
}

TEST_F(PurchasePriceTest, AnArticlesListKeepsToItsRecordsAndViewHidesDeletedOnes) {
  prices({{"A-1", 1, d(1, 1), 10}, {"A-10", 1, d(1, 1), 99}, {"A-1", 2, d(2, 1), 11}, {"B-1", 1, d(1, 1), 5}});
  prices({{"A-1", 3, d(3, 1), 12}}, true);
  prices::BSZAR_LIST(Value(4), Value("A-1"));
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{{"A-1", 10}, {"A-1", 11}}));
  EXPECT_TRUE(browseArgs[11].isBlock());  // Enter opens the form
  EXPECT_FALSE(rt::currentTask().settings.deleted);  // put back
  prices::BSZAR_LIST(Value(2), Value("A-1"));
  EXPECT_EQ(rows.size(), 3u);  // change mode shows the deleted one too
  // Without an article: every record, the window at column 5.
  prices::BSZAR_LIST();
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(browseArgs[1].asArray()->at(2).numberOr(0), 5);
  EXPECT_EQ(TableDesc(rt::publics::get("BSZARAK")).title(), "Beszerzési árak");
}

TEST_F(PurchasePriceTest, ForintPriceInACurrency) {
  const struct {
    const char* currency;
    double price, want;
  } cases[] = {{"EUR", 1000, 3.3}, {"EUR", 15, 0.1}, {"USD", 1000, 1000}, {"GBP", 1000, 1000}, {"JPY", 1000, 400}};
  for (const auto& c : cases) {
    const int area = table::workAreas().current();
    EXPECT_DOUBLE_EQ(prices::DEVSZAR(Value(c.currency), c.price), c.want) << c.currency;
    EXPECT_EQ(table::workAreas().current(), area);
  }
}

TEST_F(PurchasePriceTest, CriteriaSelectionListsEachResultUntilTheCriteriaAreLeft) {
  prices({{"A-1", 1, d(1, 1), 10}});
  int rounds = 0, dropped = 0, noData = 0;
  Value fields, specs;
  rt::registerFunction("GENLEV", [&](rt::Args a) {
    ++rounds;
    EXPECT_EQ(a[4].stringOr(""), "Beszerzési árak leválogatása");
    fields = a[5];
    specs = a[6];
    a.ref(11) = Value(" (A-1)");
    return rounds <= 2 ? Value::array({Value("feltétel")}) : Value();
  });
  rt::registerFunction("SORTBEKER", [](rt::Args) { return Value(); });
  rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(" cikkszám szerint"); });
  rt::registerFunction("MMG", [&](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
  rt::registerFunction("WORKDEL", [&](rt::Args) { return ++dropped, Value(); });
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args) {
    // The first query finds nothing, the second the one record.
    if (rounds == 1) return Value();
    Value a;
    DBSELECT(rt::publics::get("BSZARAK"), Value(false), Value(1), Value(), &a);
    return a;
  });
  std::string title;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    ++browses;
    title = a[3].asArray()->at(1).stringOr("");
    browseArgs.assign(a.span().begin(), a.span().end());
    return Value();
  });
  rt::callFunction("BSZAR_LEV");
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(title, "Beszerzési árak leválogatása (A-1) cikkszám szerint");
  EXPECT_EQ(TableDesc(rt::publics::get("BSZARAK")).title(), "Beszerzési árak");
  // Article (from-to), its name, supplier (one value), its name, date and price (from-to).
  ASSERT_EQ(fields.asArray()->size(), 6u);
  EXPECT_EQ(fields.asArray()->at(3).numberOr(0), 2);
  EXPECT_TRUE(specs.asArray()->at(1).asArray()->at(1).logicalOr(false));
  EXPECT_FALSE(specs.asArray()->at(3).asArray()->at(1).logicalOr(true));
  EXPECT_TRUE(specs.asArray()->at(2).isNil());
  // Enter views the record.
  forms.clear();
  rt::evalBlock(browseArgs[11]);
  EXPECT_EQ(titles.back(), "Beszállító ár adat megjelenítése");
}

// Batch tracking: the lots of the supplies tell which purchase prices still have stock behind
// them; the lot-number installation lists only those.
class LotStockTest : public PurchasePriceTest {
 protected:
  void beforeOpen() override {
    std::ofstream(data_ / "EGZAKTAR.TXT") << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
  }
  void SetUp() override {
    PurchasePriceTest::SetUp();
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("beszall")));
    seedTable("bszfej", std::vector<Row>{{{"BSZLSZAM", Value(1)}, {"BSZLDAT", Value(d(3, 1))}},
                                         {{"BSZLSZAM", Value(2)}, {"BSZLDAT", Value(d(3, 2))}}});
    seedTable("bsztet", std::vector<Row>{{{"BSZLSZM", Value(1)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A-1")}},
                                         {{"BSZLSZM", Value(2)}, {"BTETSZ", Value(1)}, {"BCIKKSZAM", Value("A-1")}},
                                         {{"BSZLSZM", Value(2)}, {"BTETSZ", Value(2)}, {"BCIKKSZAM", Value("A-2")}}});
    auto lot = [](int id, int item, const char* code, double in, double out) {
      return Row{{"BSZBSZLA", Value(id)}, {"BSZBSZTET", Value(item)}, {"BSZCIKK", Value(code)}, {"BSZMENNY", Value::number(in, 3)},
                 {"BSZKMENNY", Value::number(out, 3)}};
    };
    seedTable("beszall", std::vector<Row>{lot(1, 1, "A-1", 5, 5), lot(2, 1, "A-1", 5, 2)});
  }
};

TEST_F(LotStockTest, StockLeftOnALotOfTheDay) {
  EXPECT_DOUBLE_EQ(prices::BSZLOTKESZL(Value(2), Value(1)), 3);
  EXPECT_DOUBLE_EQ(prices::BSZLOTKESZL(Value(1), Value(1)), 0);
  EXPECT_DOUBLE_EQ(prices::BSZLOTKESZL(Value(9), Value(1)), 0);
  const struct {
    const char* code;
    rt::Date date;
    bool left;
  } cases[] = {{"A-1", d(3, 2), true}, {"A-1", d(3, 1), false}, {"A-2", d(3, 2), false}, {"A-1", d(3, 3), false}, {"A", d(3, 2), false}};
  for (const auto& c : cases) {
    const int area = table::workAreas().current();
    EXPECT_EQ(prices::VANLOTKESZL(Value(c.code), Value(c.date)), c.left) << c.code << " " << rt::dtoc(c.date);
    EXPECT_EQ(table::workAreas().current(), area);
  }
}

TEST_F(LotStockTest, TheLotInstallationListsThePricesWithStockLeftOrAllWhenNone) {
  prices({{"A-1", 1, d(3, 1), 10}, {"A-1", 2, d(3, 2), 11}, {"A-2", 1, d(3, 2), 12}, {"A-1", 3, d(3, 2), 13}});
  rt::registerFunction("ZAVOBUMED", [](rt::Args) { return Value(true); });
  Value limited;
  rt::registerFunction("SETLIMITED", [&](rt::Args a) { return limited = a[1], Value(); });
  prices::BSZAR_LIST(Value(4), Value("A-1"));
  ASSERT_TRUE(limited.isArray());
  std::vector<double> recs;
  for (const Value& r : limited.asArray()->items) recs.push_back(r.numberOr(0));
  EXPECT_EQ(recs, (std::vector<double>{2, 4}));
  EXPECT_EQ(rows.front(), (std::pair<std::string, double>{"A-1", 11}));  // opens on the first taken
  limited = Value();
  prices::BSZAR_LIST(Value(4), Value("A-2"));
  EXPECT_TRUE(limited.isNil());
  EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
}  // namespace vab::testing
