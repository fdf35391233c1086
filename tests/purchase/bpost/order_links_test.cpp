// The link lists between incoming items and supplier-order items, both ways, from the memo the
// posting writes; the caller's hot keys and work area are as before afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "bpost_fixture.h"
#include "purchase/supplies/order_links.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

using namespace lookup::common;

// Item 1 (A1 15) delivered order items 500/1 (10) and 501/1 (5); item 2 (A2 8) delivered 500/2.
class LinkData : public BpostTest {
 protected:
  void SetUp() override {
    BpostTest::SetUp();
    seedTable("srendtet", std::vector<Row>{{{"STRENDSZAM", Value::number(501)}, {"STTETSZ", Value(1)}, {"STCIKKSZAM", Value("A1")},
                                            {"STMENNY", Value(8.0, 2)}}});
    orderRows({{"A1", 10}, {"A2", 8}, {"A1", 8}}, {1, 2, 3});
    sup::NewSupply s = supply({{"A1", 15, 1000}, {"A2", 8, 20}});
    ASSERT_EQ(sup::storeSupply(s, number), sup::SupplyOutcome::Written);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      titles.push_back(descTitle(a[1]).stringOr(""));
      helps.push_back(at(a[3], 2).stringOr(""));
      f4.push_back(!keyOf(F4).isNil());
      f5.push_back(!keyOf(F5).isNil());
      return Value();
    });
  }
  static Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(static_cast<int64_t>(n)) : Value(); }
  std::string memoOf(uint32_t rec) { return fieldValue("bsztet", rec, "BRTHIVATK").stringOr(""); }

  Value number;
  std::vector<std::string> titles, helps;
  std::vector<bool> f4, f5;
};

TEST_F(LinkData, FifteenAgainstTenAndEightGivesTwoMemoLines) {
  EXPECT_EQ(memoOf(1), "     500, 1:      10.000\r\n     501, 1:       5.000\r\n");
  EXPECT_EQ(delivered(1), 10);
  EXPECT_EQ(delivered(3), 5);
  EXPECT_EQ(delivered(2), 8);
}

TEST_F(LinkData, BothWays) {
  struct Case {
    const char* article;
    const char* key;
    std::vector<uint32_t> items;
  };
  for (const Case& c : std::vector<Case>{{"A1", "       500, 1", {1}},
                                         {"A1", "       501, 1", {1}},
                                         {"A2", "       500, 2", {2}},
                                         // the memo names 500/1, but the item is of another article
                                         {"A2", "       500, 1", {}},
                                         {"A1", "       500, 2", {}}}) {
    SCOPED_TRACE(std::string(c.article) + c.key);
    EXPECT_EQ(sup::itemsDelivering(Value(c.article), c.key), c.items);
  }
  EXPECT_EQ(sup::orderItemsOf(memoOf(1)), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(sup::orderItemsOf(memoOf(2)), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(sup::orderItemsOf("").empty());
}

TEST_F(LinkData, DeletedRecordsAreLeftOut) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(0)));
  table::WorkArea* o = table::workAreas().currentArea();
  o->goTo(3);
  ASSERT_TRUE(o->rlock());
  o->deleteRecord();
  o->commit();
  o->unlockAll();
  EXPECT_EQ(sup::orderItemsOf(memoOf(1)), (std::vector<uint32_t>{1}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->commit();
  w->unlockAll();
  EXPECT_TRUE(sup::itemsDelivering(Value("A2"), "       500, 2").empty());
}

TEST_F(LinkData, TheListsTitleAndKeysAndGiveTheHotKeysBack) {
  const Value mine = block([] { return Value(); }, "{||Nil}");
  setKey(F5, mine);
  ASSERT_TRUE(DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(1);
  const int area = table::workAreas().current();
  sup::BSRTETDISP(Value(memoOf(1)));
  sup::SBTETDISP(Value("A1"), Value("       500, 1"));
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], rt::str(number.numberOr(0), 10, 0) + "/ 1 beszállításhoz kapcsolódó szállítói rendelés tétel(ek)");
  EXPECT_EQ(titles[1], "       500/ 1 száll.rendeléshez kapcsolódó beszállító tétel(ek)");
  EXPECT_NE(helps[0].find(",F4:Vevői megr."), std::string::npos);
  EXPECT_EQ(f4, (std::vector<bool>{true, false}));
  EXPECT_EQ(f5, (std::vector<bool>{false, false}));
  // Back as it was: the key, the table's title, the caller's area and record.
  EXPECT_FALSE(keyOf(F5).isNil());
  EXPECT_TRUE(keyOf(F4).isNil());
  EXPECT_EQ(rt::alltrim(descTitle(rt::publics::get("srendtet")).stringOr("")).find("kapcsolódó"), std::string::npos);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 1u);
  setKey(F5, Value());
}

TEST_F(LinkData, NothingLinkedIsSaidWithoutAList) {
  sup::BSRTETDISP(Value(""));
  sup::SBTETDISP(Value("A2"), Value("       500, 1"));
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "A tételhez nem tartoznak beszállítások !"), 2);
}

}  // namespace
}  // namespace vab::testing
