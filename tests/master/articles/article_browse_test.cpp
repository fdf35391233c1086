// The article browse over a stand-in for the browse window: its columns and window height by
// the arguments and the installation's fields and switches, the key-help line, the stock colour
// rule, deleted articles only when deleting; and the price pick-up and write.
#include "master/articles/article_browse.h"
#include "master/articles/stock_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::articles::browse_test {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;

struct Shown {
  std::vector<std::string> heads;  // a field column's number as text, a computed column's heading
  std::vector<std::string> types;
  std::vector<Value> colours, sums;
  int bottom = 0;
  std::string help, title, descTitle;
  bool deletedHidden = true;
  std::vector<std::string> rows;  // code + colour of the stock column's rule, in browse order
};

class ArticleBrowse : public vab::testing::DataDirTest {
 protected:
  ArticleBrowse() : DataDirTest("agtorlst", "I", [](int) {}) {}

  void SetUp() override {
    DataDirTest::SetUp();
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      for (const Value& c : a[4].asArray()->items) {
        if (c.isNumeric()) {
          s.heads.push_back(std::to_string(c.asInt()));
          s.types.emplace_back();
        } else {
          s.heads.push_back(c.asArray()->at(1).stringOr(""));
          s.types.push_back(c.asArray()->size() >= 3 ? c.asArray()->at(3).stringOr("") : "");
        }
      }
      if (a[5].isArray()) s.sums = a[5].asArray()->items;
      if (a[8].isArray()) s.colours = a[8].asArray()->items;
      s.bottom = static_cast<int>(a[2].asArray()->at(3).numberOr(-1));
      s.help = a[3].asArray()->at(2).stringOr("");
      s.title = a[3].asArray()->at(1).stringOr("");
      s.descTitle = TableDesc(a[1]).title();
      if (inside) inside();
      s.deletedHidden = rt::currentTask().settings.deleted;
      table::WorkArea* wa = table::workAreas().currentArea();
      for (wa->goTop(); !wa->eof() && !s.colours.empty(); wa->skip()) {
        std::string row(rt::rtrim(wa->fieldGet(1).stringOr("")));
        row += std::to_string(rt::evalBlock(s.colours.at(0), {}).asArray()->at(1).asInt());
        if (s.colours.size() >= 3 && s.colours.back().isBlock())
          row += std::to_string(rt::evalBlock(s.colours.back(), {}).asArray()->at(1).asInt());
        s.rows.push_back(row);
      }
      shown.push_back(s);
      return Value::array();
    }, 0, 19);
    rt::registerFunction("KSZELL", [](rt::Args) {
      return Value(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr("")) != "LOW");
    }, 0, 0);
  }

  // Articles "A1", "LOW" and a deleted "D1"; `extra` fields after the twenty of every table.
  void makeArticles(std::vector<table::FieldDef> extra = {}) {
    std::vector<table::FieldDef> f{{"ASZAM", 'C', 14, 0}, {"ANEV", 'C', 40, 0}};
    for (int i = 3; i <= 20; ++i) f.push_back({"F" + std::to_string(i), i == 7 || i == 13 || (i >= 15 && i <= 17) ? 'N' : 'C',
                                               12, i == 7 || i == 13 || (i >= 15 && i <= 17) ? 2 : 0});
    for (const auto& e : extra) f.push_back(e);
    table::createTable(root_ + "/AGTOR.DBF", f);
    rt::publics::set("agtor", makeDescriptor(TableHead{"AGTOR", "Árutörzs", false, {}}, {}, {},
                                             {ix("AGTOR_SZ", "ASZAM"), ix("AGTOR_NV", "UPPER(ANEV)")}));
    const int a = table::workAreas().use(openSpec(root_ + "/AGTOR.DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    for (const char* c : {"A1", "LOW", "D1"}) {
      wa->append();
      wa->fieldPut(1, Value(c));
      wa->fieldPut(2, Value(std::string("Név ") + c));
      if (std::string(c) == "D1") wa->deleteRecord();
      wa->commit();
    }
    table::workAreas().close(a);
  }

  std::vector<Shown> shown;
  std::function<void()> inside;
};

TEST_F(ArticleBrowse, ColumnsAndWindowFollowTheArguments) {
  makeArticles();
  struct Case {
    const char* what;
    std::vector<Value> args;
    bool export_;
    size_t columns;
    int bottom;
    const char* third;
    int stockAt;
  } cases[] = {
      {"menu entry", {Value(4)}, false, 21, 22, "Klt. menny.", 3},
      {"one argument, export", {Value(4)}, true, 22, 23, "Klt. menny.", 3},
      {"two, the second empty", {Value(4), Value()}, true, 24, 23, "Saját rend.", 5},
      {"two, the second given", {Value(4), Value(1)}, true, 23, 23, "Saját rend.", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    rt::publics::set("lAgExport", Value(c.export_));
    if (c.args.size() == 1 && !c.export_)
      rt::callFunction("AGTOR_MOD", c.args);
    else
      rt::callFunction("AGTOR_LST", c.args);
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.heads.size(), c.columns);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.heads[2], c.third);
    EXPECT_EQ(s.heads[static_cast<size_t>(c.stockAt - 1)], "Klt. menny.");
    EXPECT_EQ(s.heads[static_cast<size_t>(c.stockAt)], "Klt. érték");
    // Typed only in the plain list.
    EXPECT_EQ(s.types[static_cast<size_t>(c.stockAt - 1)], c.stockAt == 3 ? "N" : "");
    EXPECT_EQ(s.heads[static_cast<size_t>(c.stockAt + 1)], "3");
    EXPECT_EQ(s.heads.back(), c.export_ && c.columns % 2 == 0 ? "20" : "19");
    // The stock value is totalled; the stock column marks what is at its minimum.
    ASSERT_EQ(s.sums.size(), 1u);
    EXPECT_EQ(s.sums[0].asInt(), c.stockAt + 1);
    ASSERT_EQ(s.colours.size(), static_cast<size_t>(c.stockAt));
    EXPECT_EQ(s.rows, (std::vector<std::string>{"A133", "LOW31"}));
  }
}

TEST_F(ArticleBrowse, DeletedArticlesOnlyWhenDeleting) {
  makeArticles();
  rt::callFunction("AGTOR_LST", {Value(3)});
  rt::callFunction("AGTOR_LST", {Value(4)});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[0].deletedHidden);
  EXPECT_EQ(shown[0].rows, (std::vector<std::string>{"A133", "D113", "LOW31"}));
  EXPECT_TRUE(shown[1].deletedHidden);
  EXPECT_EQ(shown[1].rows.size(), 2u);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

TEST_F(ArticleBrowse, KeyHelpAndOptionalColumns) {
  makeArticles({{"AVAMTARIFA", 'C', 10, 0}, {"ABESZALL", 'N', 4, 0}});
  rt::callFunction("AGTOR_LST", {Value(2)});
  rt::publics::set("lEgzaktAr", Value(true));
  rt::publics::set("lVanEan", Value(true));
  rt::registerFunction("VANARUCSOP", [](rt::Args) { return Value(true); }, 0, 0);
  rt::registerFunction("LSULAVA", [](rt::Args) { return Value(true); }, 0, 0);
  rt::callFunction("AGTOR_LST", {Value(4)});
  ASSERT_EQ(shown.size(), 2u);
  const std::string keys = ",F2:Rendelések,F3:Készlet,F4:Forgalom";
  EXPECT_EQ(shown[0].help, WMG("K") + "," + LMG(1) + keys);
  EXPECT_EQ(shown[1].help, WMG("K") + "," + LMG(3) + keys + ",F5:Rakt.forg.,F7:Hasonló áruk,F6:Ean kódok");
  // The supplier before field 4, the tariff last.
  const std::vector<std::string> plain(shown[0].heads.begin() + 4, shown[0].heads.begin() + 8);
  EXPECT_EQ(plain, (std::vector<std::string>{"3", "8", "22", "4"}));
  EXPECT_EQ(shown[0].heads.back(), "21");
  EXPECT_EQ(shown[0].heads.size(), 23u);
  // With the last-supply switch the four supply columns stand before the supplier, and the
  // browse totals three columns.
  const std::vector<std::string> supply(shown[1].heads.begin() + 6, shown[1].heads.begin() + 12);
  EXPECT_EQ(supply, (std::vector<std::string>{"Ut.száll.;menny.", "Ut.száll.;értéke", "Készl.érték;ut.dev.sz-val", "Dev.sz.",
                                              "22", "4"}));
  std::vector<int64_t> sums;
  for (const Value& v : shown[1].sums) sums.push_back(v.asInt());
  EXPECT_EQ(sums, (std::vector<int64_t>{4, 9, 8}));
  EXPECT_EQ(shown[1].bottom, 23);
}

TEST_F(ArticleBrowse, PricesPickedUpAndWrittenIntoAnotherArticle) {
  makeArticles();
  rt::PrivateScope scope;
  Value& prices = scope.declare("aAr", Value::array(std::vector<Value>(4)));
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  table::WorkArea* wa = table::workAreas().currentArea();
  // Before any pick-up nothing is written.
  ASSERT_TRUE(wa->seek(Value("LOW"), false));
  EXPECT_FALSE(AGARBEIR());
  ASSERT_TRUE(wa->seek(Value("A1"), false));
  ASSERT_TRUE(wa->rlock());
  const int fields[] = {7, 15, 16, 17, 13};
  for (int i = 0; i < 5; ++i) wa->fieldPut(fields[i], Value(10.0 * (i + 1), 2));
  wa->commit();
  wa->unlockAll();
  AGARFELSZ(Value(1));
  EXPECT_EQ(prices.asArray()->at(1).numberOr(0), 50);
  EXPECT_TRUE(prices.asArray()->at(2).isNil());
  AGARFELSZ();
  ASSERT_TRUE(wa->seek(Value("LOW"), false));
  EXPECT_TRUE(AGARBEIR());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wa->fieldGet(fields[i]).numberOr(0), 10.0 * (i + 1)) << fields[i];
  EXPECT_EQ(wa->fieldGet(13).numberOr(-1), 0);
  // The settlement write takes element 1 into field 13 only.
  prices.asArray()->at(1) = Value(7.5, 2);
  EXPECT_TRUE(AGARBEIR(Value(1)));
  EXPECT_EQ(wa->fieldGet(13).numberOr(0), 7.5);
  EXPECT_EQ(wa->fieldGet(7).numberOr(0), 10);
}

TEST_F(ArticleBrowse, StockListColumnsKeysAndItsOwnTitle) {
  makeArticles();
  std::vector<std::string> calls;
  for (const char* f : {"RAKT_LST", "ARUKESZLE"})
    rt::registerFunction(f, [&calls, f](rt::Args a) {
      std::string c = f;
      for (size_t i = 1; i <= a.count(); ++i) c += "|" + rt::debugString(a[i]);
      calls.push_back(c);
      return Value();
    }, 0, 4);
  rt::callFunction("AGKESZLLST");
  rt::publics::set("lEgzaktAr", Value(true));
  rt::publics::set("nTphKod", Value(7));
  rt::registerFunction("VANARUCSOP", [](rt::Args) { return Value(true); }, 0, 0);
  inside = [] {
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-2)}), {});
  };
  rt::callFunction("AGKESZLLST");
  ASSERT_EQ(shown.size(), 2u);
  const std::string enter = WMG("K") + ",Enter:Telepi készletek";
  EXPECT_EQ(shown[0].help, enter);
  EXPECT_EQ(shown[1].help, enter + ",F5:Hasonló áruk,F3:Árak");
  EXPECT_EQ(shown[0].heads, (std::vector<std::string>{"1", "2", "3", "Aktuális;mennyiség", "7", "6", "Fogyasztói;  árI. ", "15",
                                                      "Fogyasztói;  árII.", "16", "Fogyasztói;  árIII.", "17",
                                                      "Fogyasztói;  árIV."}));
  // The list's title reaches its browse; the shared descriptor keeps the table's own, during
  // the list and after.
  EXPECT_EQ(shown[0].title, "Árukészlet lista");
  EXPECT_EQ(shown[0].descTitle, "Árutörzs");
  EXPECT_EQ(TableDesc(rt::publics::get("agtor")).title(), "Árutörzs");
  // F3 passes the start-up site number.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].substr(0, 12), "ARUKESZLE|7|");
  EXPECT_EQ(rt::callFunction("SETKEY_R", {Value(-2)}).isNil(), true);
}

}  // namespace vab::articles::browse_test
