// The stock browse: its four views with their columns, totals, windows, titles and keys, the
// warehouse view's work table and sort orders, the messages of a warehouse or article without
// stock, and what it puts back (keys, title, work area).
#include <fstream>
#include <map>

#include "platform/rt/macro.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_browse.h"
#include "stock/forms/stock_forms_fixture.h"

namespace vab::testing {
namespace {

std::vector<double> firstFour(const Value& win) {
  std::vector<double> r;
  for (size_t i = 1; i <= 4; ++i) r.push_back(win.asArray()->at(i).numberOr(-1));
  return r;
}

// A column as the test names it: a field number, "look-up:<field shown>" or the computed column's heading.
std::string columnName(const Value& c) {
  if (c.isNumeric()) return std::to_string(c.asInt());
  const auto& a = c.asArray()->items;
  if (a.size() == 3 && a[0].isArray()) return "look-up:" + std::to_string(a[2].asInt());
  return a[0].stringOr("?");
}
std::vector<std::string> columnNames(const Value& set) {
  std::vector<std::string> r;
  for (const Value& c : set.asArray()->items) r.push_back(columnName(c));
  return r;
}

class StockBrowse : public StockFormTest {
 protected:
  static std::string descTitle(const char* table, size_t list, size_t n) {
    return rt::publics::get(table).asArray()->at(list).asArray()->at(n).stringOr("?");
  }
  void SetUp() override {
    StockFormTest::SetUp();
    rt::registerFunction("RMAXROW", [](rt::Args) { return Value(24); });
    rt::registerFunction("RAKT_KARB", [this](rt::Args a) {
      formCalls.push_back({a[1], a[2], a[3], a[4], a[5]});
      return Value(false);
    });
    seedMasters();
    seed("raktar", {stock(2, "A-100", 3), stock(1, "B-200", 5, 2, 1), stock(1, "A-100", 10), stock(1, "C-300", 1)});
    seed("raktar", {stock(1, "D-400", 9)}, true);
    seed("raktar", {stock(3, "B-200", 4)}, true);
    // The caller's own F4, which the browse must leave as it found it.
    callerF4 = block("{||'caller'}");
    rt::callFunction("SETKEY_R", {Value(-3), callerF4});
    inBrowse = [this] {
      for (int k : {-2, -4, -5, -7}) keysInBrowse[k] = rt::callFunction("SETKEY_R", {Value(k)});
      Value n;
      ordNames = rt::findVar("aOrdNev", n) ? n : Value();
      return Value();
    };
  }
  static Value block(const std::string& src) { return Value(rt::macroBlock(src)); }
  Value callerF4;
  std::map<int, Value> keysInBrowse;
  Value ordNames;
  std::vector<std::vector<Value>> formCalls;
};

TEST_F(StockBrowse, EveryRecordOrderedByWarehouse) {
  rt::publics::set("lEgzaktAr", true);
  stock::RAKT_LST(Value(0), Value(""), Value(4));
  ASSERT_EQ(browses.size(), 1u);
  const auto& b = browses[0];
  EXPECT_EQ(b.title, "Árukészlet");
  EXPECT_EQ(firstFour(b.window), (std::vector<double>{0, 0, 24, 77}));
  EXPECT_EQ(columnNames(b.columns), (std::vector<std::string>{"2", "1", "look-up:2", "Akt.menny.", "Akt.érték", "Ért.akt.áron", "3", "4", "5",
                                                              "6", "7", "8", "9", "10"}));
  EXPECT_EQ(columnNames(b.sums), (std::vector<std::string>{"Akt.menny.", "Akt.érték", "Ért.akt.áron", "3", "4", "6", "7", "8", "9"}));
  EXPECT_EQ(articles(b.rows), (std::vector<std::string>{"1/B-200", "1/A-100", "1/C-300", "2/A-100"}));
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Áttekintés:Enter,F4:Forgalom");
  EXPECT_TRUE(b.top.isNil() && b.bottom.isNil() && b.area.isNil());
  for (const Value& e : b.edit.asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  for (int k : {-2, -4, -5}) EXPECT_TRUE(keysInBrowse[k].isNil()) << "no F3, F5, F6 in this view: " << k;
  // Enter opens the record under the cursor from the browse, in the caller's mode.
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(3)));
  table::workAreas().currentArea()->goTo(1);
  rt::evalBlock(b.enter);
  ASSERT_EQ(formCalls.size(), 1u);
  EXPECT_EQ(formCalls[0][0].numberOr(0), 2);
  EXPECT_EQ(std::string(rt::rtrim(formCalls[0][1].stringOr(""))), "A-100");
  EXPECT_EQ(formCalls[0][2].numberOr(0), 4);
  EXPECT_TRUE(formCalls[0][3].isNil()) << "no partner";
  EXPECT_TRUE(formCalls[0][4].logicalOr(false));
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-3)}).asBlock() == callerF4.asBlock()) << "the caller's key is back";
}

TEST_F(StockBrowse, WarehouseViewThroughAWorkTable) {
  const auto before = files();
  rt::publics::set("lEgzaktAr", true);
  stock::RAKT_LST(Value(1), Value(""), Value(2));
  ASSERT_EQ(browses.size(), 1u);
  auto b = browses[0];
  EXPECT_EQ(b.title, "Központ készlete");
  // A new data directory has the article-group table: the group column and its order.
  EXPECT_EQ(columnNames(b.columns), (std::vector<std::string>{"2", "look-up:2", "Akt.menny.", "Akt.érték", "Ért.akt.áron", "3", "4", "5", "6", "7",
                                                              "8", "9", "10", "look-up:8"}));
  EXPECT_EQ(articles(b.rows), (std::vector<std::string>{"1/C-300", "1/B-200", "1/A-100"})) << "by name, deleted left out";
  EXPECT_EQ(b.help, rt::callFunction("WMG", {Value("K")}).stringOr("") + ",Módosítás:Enter,F4:Forgalom,F3:Árak,F5:Készlet adminisztáció,F6:Áruforgalom");
  for (int k : {-2, -4, -5, -7}) EXPECT_TRUE(keysInBrowse[k].isBlock()) << k;
  ASSERT_TRUE(ordNames.isArray());
  const auto& names = ordNames.asArray()->items;
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].stringOr(""), descTitle("agtor", 2, 2)) << "by name first without ACIKKSOR.TXT";
  EXPECT_EQ(names[1].stringOr(""), descTitle("agtor", 2, 1));
  EXPECT_EQ(TableDesc(rt::publics::get("raktar")).title(), "Árukészlet") << "the title is put back";
  EXPECT_EQ(files(), before) << "no work table left";
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-7)}).isNil()) << "F8 put back";

  // Without the group table no group column; with the marker alone, the group column again.
  table::workAreas().closeAll();
  std::filesystem::remove(data_ / "ARUCSOP.DBF");
  stock::RAKT_LST(Value(1), Value(""), Value(4));
  ASSERT_EQ(browses.size(), 2u);
  EXPECT_EQ(columnNames(browses[1].columns).back(), "10");
  EXPECT_EQ(ordNames.asArray()->size(), 2u);
  browses.pop_back();
  std::ofstream((data_ / "ARUCSOP.TXT").string()) << "";
  std::ofstream((data_ / "ACIKKSOR.TXT").string()) << "";
  rt::publics::set("lEgzaktAr", false);
  rt::publics::set("R_Nyelv", 3);
  keysInBrowse.clear();
  stock::RAKT_LST(Value(1), Value(""), Value(4));
  ASSERT_EQ(browses.size(), 2u);
  b = browses[1];
  EXPECT_EQ(columnNames(b.columns).back(), "look-up:8");
  EXPECT_EQ(ordNames.asArray()->size(), 3u);
  EXPECT_EQ(b.title, "Központ stocks");
  EXPECT_EQ(b.help.find("F3"), std::string::npos) << b.help;
  EXPECT_NE(b.help.find(",F6:Turnover in detail"), std::string::npos) << b.help;
  for (int k : {-2, -4}) EXPECT_TRUE(keysInBrowse[k].isNil()) << k;
}

TEST_F(StockBrowse, WarehouseWithoutStockRecords) {
  const auto before = files();
  // Warehouse 3 holds one deleted record only; warehouse 9 none.
  for (int site : {3, 9}) stock::RAKT_LST(Value(site), Value(""), Value(4));
  EXPECT_TRUE(browses.empty());
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Nincs árukészlet a telepen !"));
  EXPECT_EQ(files(), before) << "no work table left";
}

TEST_F(StockBrowse, ArticleViews) {
  stock::RAKT_LST(Value(0), Value("A-100"), Value(4));
  ASSERT_EQ(browses.size(), 1u);
  auto b = browses[0];
  EXPECT_EQ(b.title, "Csavar készlete (Cikkszám:A-100)");
  EXPECT_EQ(firstFour(b.window), (std::vector<double>{2, 1, 24, 76}));
  // A three-digit warehouse number shows itself in place of the site name.
  EXPECT_EQ(columnNames(b.columns), (std::vector<std::string>{"1", "Akt.menny.", "Akt.érték", "Ért.akt.áron", "3", "4", "5", "6", "7", "8", "9",
                                                              "10"}));
  // The boundary tests stop at the article's records.
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(2)));
  table::WorkArea* wa = table::workAreas().currentArea();
  const struct {
    const char* article;
    bool top, bottom;
  } cases[] = {{"A-100", false, false}, {"B-200", false, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(wa->seek(Value(c.article), false));
    EXPECT_EQ(rt::evalBlock(b.top).logicalOr(true), c.top) << c.article;
    EXPECT_EQ(rt::evalBlock(b.bottom).logicalOr(true), c.bottom) << c.article;
  }

  stock::RAKT_LST(Value(0), Value("A-100"), Value(4), Value(true));
  ASSERT_EQ(browses.size(), 2u);
  b = browses[1];
  EXPECT_EQ(firstFour(b.window), (std::vector<double>{3, 10, 12, 54}));
  EXPECT_EQ(columnNames(b.columns), (std::vector<std::string>{"1", "Akt.menny."}));
  EXPECT_EQ(columnNames(b.sums), (std::vector<std::string>{"Akt.menny."}));
  EXPECT_EQ(b.title, "A-100 Csavar");

  // A code that is only the start of a stocked one has no stock of its own.
  for (const char* article : {"A-10", "Z-999"}) stock::RAKT_LST(Value(0), Value(article), Value(4));
  EXPECT_EQ(browses.size(), 2u);
  EXPECT_EQ(boxes, std::vector<std::string>(2, "Az adott árucikknek nincs árukészlet adata !"));
}

TEST_F(StockBrowse, WarehouseAndArticleTogetherShowNothing) {
  const Value desc = rt::publics::get("agtor");
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
  table::workAreas().currentArea()->goTo(2);
  const int here = table::workAreas().current();
  stock::RAKT_LST(Value(1), Value("A-100"), Value(4));
  EXPECT_TRUE(browses.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(table::workAreas().current(), here);
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);
  EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-3)}).asBlock() == callerF4.asBlock());
}

class StockBrowseNineFields : public StockBrowse {
 protected:
  void extraTables() override {
    std::filesystem::remove(data_ / "RAKTAR.DBF");
    table::createTable((data_ / "RAKTAR.DBF").string(), {{"RAKSZAM", 'N', 3, 0}, {"RASZAM", 'C', 14, 0}, {"RNYITOKM", 'N', 12, 3},
                                                         {"RNYITOKE", 'N', 14, 2}, {"RNYITODAT", 'D', 8, 0}, {"RNOVEKM", 'N', 12, 3},
                                                         {"RNOVEKE", 'N', 14, 2}, {"RCSOKKM", 'N', 12, 3}, {"RCSOKKE", 'N', 14, 2}});
  }
};

TEST_F(StockBrowseNineFields, NoPartnerColumn) {
  stock::RAKT_LST(Value(0), Value(""), Value(4));
  stock::RAKT_LST(Value(0), Value("A-100"), Value(4));
  ASSERT_EQ(browses.size(), 2u);
  for (const auto& b : browses) EXPECT_EQ(columnNames(b.columns).back(), "9");
}

}  // namespace
}  // namespace vab::testing
