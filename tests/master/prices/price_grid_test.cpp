// The price grid's work table and what its columns, cell edits and row form compute from a row
// and its article: gross price, margin, net/gross recalculation, the currency rule of domestic
// partners and the row form's margin rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "master/master_fixture.h"
#include "master/prices/price_grid.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

using rt::Value;
using Row = std::map<std::string, Value>;

class Entry : public rt::Object {
 public:
  explicit Entry(Value v, bool changed = false) : value(std::move(v)), changed(changed) {}
  std::string className() const override { return "XGET"; }
  Value getMember(std::string_view name) override { return name == "changed" ? Value(changed) : Value(); }
  Value callMethod(std::string_view name, rt::Args a) override {
    if (name == "GetData") return value;
    if (name == "SetData") value = a[1];
    if (name == "display") ++displays;
    return {};
  }
  Value value;
  bool changed;
  int displays = 0;
};

class PriceGridTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("pricegrid");
    openDataDir();
    std::filesystem::create_directories(dir_ / "WORK");
    workDirWas_ = std::getenv("VAB_WORK_DIR") ? std::getenv("VAB_WORK_DIR") : "";
    ::setenv("VAB_WORK_DIR", (dir_ / "WORK").c_str(), 1);
    seedTable("agtor", std::vector<Row>{
                           {{"ASZAM", Value("A-1")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"AAR1", Value::number(100, 2)},
                            {"AELSZAR", Value::number(80, 2)}},
                           {{"ASZAM", Value("A-2")}, {"ANEV", Value("Banán")}, {"AAFA", Value("27")}, {"AAR1", Value::number(1000, 2)},
                            {"AAR4", Value::number(500, 2)}},
                           {{"ASZAM", Value("A-3")}, {"ANEV", Value("Citrom")}, {"AAFA", Value("5")}, {"AAR1", Value::number(130, 2)},
                            {"AELSZAR", Value::number(100, 2)}},
                       });
    ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
    art = table::workAreas().currentArea();
    aar1 = art->fieldPos("AAR1");
    purchase = art->fieldPos("AELSZAR");
  }
  void TearDown() override {
    prices::dropPriceGridTable(grid);
    if (workDirWas_.empty()) ::unsetenv("VAB_WORK_DIR");
    else ::setenv("VAB_WORK_DIR", workDirWas_.c_str(), 1);
    closeDataDir();
  }

  // A grid row for `code` made current, the article table on that article as the relation keeps it.
  void rowOf(const char* code, double w2, double w3 = 0, double w6 = 27) {
    if (grid.path.empty()) grid = prices::makePriceGridTable("Teszt", true);
    table::WorkArea& w = *table::workAreas().area(grid.area);
    w.append();
    w.fieldPut(1, Value(code));
    w.fieldPut(2, Value::number(w2, 2));
    w.fieldPut(3, Value::number(w3, 2));
    w.fieldPut(6, Value(static_cast<int>(w6)));
    ASSERT_TRUE(art->seek(Value(rt::padr(code, 14))));
    table::workAreas().select(grid.area);
  }
  double field(int n) { return table::workAreas().area(grid.area)->fieldGet(n).numberOr(-1); }

  prices::PriceGridTable grid;
  table::WorkArea* art = nullptr;
  int aar1 = 0, purchase = 0;
  std::string workDirWas_;
};

TEST_F(PriceGridTest, GrossPriceOfTheRowOrOfTheArticlesListPrice) {
  const struct {
    const char* code;
    double price, gross;
  } cases[] = {
      {"A-1", 100, 127.0},     // the row's price
      {"A-1", 99.99, 127.0},   // 126.9873 to one decimal
      {"A-2", 0, 635.0},       // no price: price IV
      {"A-1", 0, 127.0},       // price IV empty: price I
      {"A-3", 0, 136.5},       // VAT 5
  };
  for (const auto& c : cases) {
    rowOf(c.code, c.price);
    EXPECT_DOUBLE_EQ(prices::BRUTTOAR(), c.gross) << c.code << " " << c.price;
    EXPECT_EQ(table::workAreas().current(), grid.area);
    EXPECT_EQ(std::string(rt::rtrim(art->fieldGet(1).stringOr(""))), c.code);
  }
}

TEST_F(PriceGridTest, MarginAndTheArticlesValuesAsTheColumnsShowThem) {
  rowOf("A-1", 120);
  EXPECT_DOUBLE_EQ(prices::HKULCS(aar1, purchase), 25);  // price I 100 over 80
  EXPECT_DOUBLE_EQ(prices::HKULCS(0, purchase), 50);     // the row's 120 over 80
  EXPECT_EQ(rt::callFunction("ARUNEV").stringOr(""), rt::padr("Alma", 40));
  EXPECT_EQ(rt::callFunction("ELADAR").numberOr(0), 100);
  EXPECT_EQ(rt::callFunction("BEAR", {Value(purchase)}).numberOr(0), 80);
  rowOf("A-2", 120);
  EXPECT_DOUBLE_EQ(prices::HKULCS(aar1, purchase), 0);  // no purchase price
  EXPECT_EQ(rt::callFunction("ELADAR4").numberOr(0), 500);
  const struct {
    double value;
    int width;
    double shown;
  } cells[] = {{25.126, 6, 25.13}, {999.99, 6, 999.99}, {1000, 6, 0}, {-100, 6, 0}, {-99.99, 6, -99.99}, {12345.67, 8, 12345.67}, {123456.7, 8, 0}};
  for (const auto& c : cells) EXPECT_DOUBLE_EQ(prices::gridNumber(c.value, c.width), c.shown) << c.value;
}

TEST_F(PriceGridTest, NetAndGrossFollowEachOtherToTwoDecimals) {
  const struct {
    int edited;
    double w2, w3, rate, wantW2, wantW3;
  } cases[] = {{2, 100, 0, 27, 100, 127}, {3, 0, 127, 27, 100, 127}, {3, 0, 99.99, 27, 78.73, 99.99}, {2, 10.01, 0, 5, 10.01, 10.51}};
  for (const auto& c : cases) {
    rowOf("A-1", c.w2, c.w3, c.rate);
    EXPECT_TRUE(prices::ARVALTL(c.edited));
    EXPECT_DOUBLE_EQ(field(2), c.wantW2) << c.edited << " " << c.w2 << " " << c.w3;
    EXPECT_DOUBLE_EQ(field(3), c.wantW3) << c.edited << " " << c.w2 << " " << c.w3;
  }
}

TEST_F(PriceGridTest, ADomesticPartnerLosesTheCurrencyTyped) {
  const std::string file = (dir_ / "P.DBF").string();
  table::createTable(file, {{"PKOD", 'N', 4, 0}, {"PORSZ", 'C', 2, 0}}, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = file;
  const int partners = table::workAreas().use(spec, 0);
  table::WorkArea& p = *table::workAreas().area(partners);
  const struct {
    const char* country;
    int pos;
    bool foreign;
    const char* left;
  } cases[] = {{"HU", 2, false, "   "}, {"H", 2, false, "   "}, {"D", 2, true, "EUR"}, {"HU", 0, true, "EUR"}};
  for (const auto& c : cases) {
    p.append();
    p.fieldPut(2, Value(c.country));
    auto entry = std::make_shared<Entry>(Value("EUR"));
    rt::registerFunction("XGETACTIVE", [entry](rt::Args) { return Value(rt::ObjectPtr(entry)); });
    EXPECT_EQ(rt::callFunction("NEMBELF", {Value(c.pos), Value(partners)}).logicalOr(!c.foreign), c.foreign) << c.country;
    EXPECT_EQ(entry->value.stringOr(""), c.left) << c.country;
    EXPECT_EQ(entry->displays, c.foreign ? 0 : 1) << c.country;
  }
}

TEST_F(PriceGridTest, RowFormShowsTheMarginAndTakesAPriceFromAChangedMargin) {
  for (int key : {3, 27}) {
    rowOf("A-3", 130);
    Value fields;
    Value shownMargin, shownPurchase;
    bool zeroRefused = false;
    rt::registerFunction("GETSET", [](rt::Args a) {
      Value aGet;
      rt::findVar("aGet", aGet);
      aGet.asArray()->at(static_cast<int64_t>(a[1].numberOr(0))) = a[2];
      return Value();
    });
    auto entry = std::make_shared<Entry>(Value(), true);
    rt::registerFunction("XGETACTIVE", [entry](rt::Args) { return Value(rt::ObjectPtr(entry)); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("AGETINP", [&](rt::Args a) {
      EXPECT_EQ(a[3].stringOr(""), "Ártábla megadás");
      fields = a[4];
      Value aGet;
      rt::findVar("aGet", aGet);
      shownMargin = aGet.asArray()->at(3);
      shownPurchase = aGet.asArray()->at(4);
      // The clerk changes the margin to 50; its check sets the price.
      aGet.asArray()->at(3) = Value::number(50, 2);
      EXPECT_TRUE(rt::evalBlock(fields.asArray()->at(3).asArray()->at(3)).logicalOr(false));
      const Value price = aGet.asArray()->at(2);
      aGet.asArray()->at(2) = Value::number(0, 2);
      zeroRefused = !rt::evalBlock(fields.asArray()->at(4).asArray()->at(3)).logicalOr(true);
      aGet.asArray()->at(2) = price;
      return Value(key);
    });
    rt::callFunction("ARKARB", {grid.descriptor, Value(purchase), Value(2)});
    EXPECT_EQ(shownMargin.numberOr(0), 30);
    EXPECT_EQ(shownPurchase.numberOr(0), 100);
    EXPECT_TRUE(zeroRefused);
    EXPECT_DOUBLE_EQ(field(2), key == 3 ? 150.0 : 130.0) << key;
    EXPECT_DOUBLE_EQ(field(3), key == 3 ? 50.0 : 0.0) << key;
    ASSERT_TRUE(fields.isArray());
    EXPECT_EQ(fields.asArray()->size(), 4u);
  }
}

TEST_F(PriceGridTest, WorkTableHasItsLayoutAndGoesWithoutTrace) {
  grid = prices::makePriceGridTable("Partner árak", false);
  table::WorkArea& w = *table::workAreas().area(grid.area);
  std::vector<std::string> got;
  for (const auto& f : w.structure()) got.push_back(f.name + f.type + std::to_string(f.len) + "." + std::to_string(f.dec));
  EXPECT_EQ(got, (std::vector<std::string>{"W1C14.0", "W2N10.2", "W3N8.2", "W4N8.0", "W5C25.0"}));
  const TableDesc d(grid.descriptor);
  EXPECT_EQ(d.title(), "Partner árak");
  EXPECT_EQ(d.array().at(2).asArray()->at(1).stringOr(""), rt::padr("Áru", 14));
  EXPECT_EQ(d.array().at(2).asArray()->at(3).stringOr(""), "HK %");
  EXPECT_EQ(d.index(2).key, "Hupper(W5)");
  // Rows come by name in order 2.
  for (const char* n : {"Zab", "alma", "Körte"}) {
    w.append();
    w.fieldPut(5, Value(n));
  }
  w.setOrder(2);
  std::vector<std::string> names;
  for (w.goTop(); !w.eof(); w.skip()) names.emplace_back(rt::rtrim(w.fieldGet(5).stringOr("")));
  EXPECT_EQ(names, (std::vector<std::string>{"alma", "Körte", "Zab"}));
  const std::string path = grid.path;
  prices::dropPriceGridTable(grid);
  size_t left = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_ / "WORK")) ++left;
  EXPECT_EQ(left, 0u) << path;
}

}  // namespace
}  // namespace vab::testing
