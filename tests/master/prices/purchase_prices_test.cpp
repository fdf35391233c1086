// Supplier purchase prices kept by hand: what the record form stores (and refuses), the run of
// new records carrying supplier and date over, the per-article list that offers to enter the
// first price, its picker use, and the currency columns. The form engine and the browse are
// stood in: the form stand-in types into aGet as the clerk would.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/purchase_prices.h"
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

}  // namespace
}  // namespace vab::testing
