// The price form of the article price lists: who may enter which price, which values it refuses,
// and that only an accepted form reaches the table. The form engine's input loop is stood in by
// a routine that checks the entries' WHEN and VALID rules on the form's own values.
#include <gtest/gtest.h>

#include <functional>

#include "master/articles/article_fixture.h"
#include "master/articles/price_change.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"

namespace vab::testing {
namespace {

class PriceChangeTest : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A-100")}, {"ANEV", Value("Csavar")}, {"AAR1", Value::number(100)},
                    {"AAR2", Value::number(90)}, {"AELSZAR", Value::number(50)}}});
    for (const char* n : {"SAVSETK", "RESTSETK", "ABLAKZAR"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      ++forms;
      title = a[3].stringOr("");
      editable.clear();
      entries = a[4];
      for (const auto& e : a[4].asArray()->items) {
        const Value when = e.asArray()->at(2);
        if (when.isBlock() && rt::evalBlock(when).logicalOr(false))
          editable.push_back(static_cast<int>(e.asArray()->at(1).numberOr(0)));
      }
      // The record is held while the form is open.
      lockedDuring = rt::callFunction("ISRLOCKED").logicalOr(false);
      if (typing) typing();
      return Value(key);
    });
    rt::registerFunction("ISRLOCKED", [](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      return Value(w && w->isLocked(w->recNo()));
    });
    ASSERT_TRUE(onArticle("A-100"));
  }

  // Sets aGet[n] as the clerk would type it and answers the entry's VALID.
  bool type(int field, double value) {
    Value aGet;
    EXPECT_TRUE(rt::findVar("aGet", aGet));
    aGet.asArray()->at(field) = Value::number(value, 2);
    for (const auto& e : entries.asArray()->items)
      if (e.asArray()->at(1).numberOr(0) == field) {
        const Value valid = e.asArray()->at(3);
        return !valid.isBlock() || rt::evalBlock(valid).logicalOr(false);
      }
    ADD_FAILURE() << "no entry of field " << field;
    return false;
  }

  double stored(const char* name) {
    table::WorkArea* w = onArticle("A-100");
    return w ? w->fieldGet(name).numberOr(-1) : -1;
  }

  int forms = 0, key = 3;
  std::string title;
  std::vector<int> editable;
  Value entries;
  bool lockedDuring = false;
  std::function<void()> typing;
};

TEST_F(PriceChangeTest, SalePriceListLetsALevelNineUserChangeTheFourSalePrices) {
  rt::publics::set("nIllKulcs", 9);
  typing = [this] {
    EXPECT_FALSE(type(7, 0));  // sale price I must be positive
    EXPECT_TRUE(type(7, 120));
    for (int f : {15, 16, 17}) EXPECT_TRUE(type(f, 0)) << f;
    EXPECT_FALSE(type(16, -1));
    EXPECT_TRUE(type(16, 80));
  };
  EXPECT_TRUE(articles::AG_KARB1(Value(3)));
  EXPECT_EQ(title, "Ár módosítás");
  EXPECT_EQ(editable, (std::vector<int>{7, 15, 16, 17}));
  EXPECT_TRUE(lockedDuring);
  EXPECT_EQ(stored("AAR1"), 120);
  EXPECT_EQ(stored("AAR2"), 0);
  EXPECT_EQ(stored("AAR3"), 80);
  EXPECT_EQ(stored("AELSZAR"), 50);
  EXPECT_FALSE(rt::callFunction("ISRLOCKED").logicalOr(true));
}

TEST_F(PriceChangeTest, SettlementPriceListOnlyThatPriceAndPositive) {
  rt::publics::set("nIllKulcs", 9);
  typing = [this] {
    EXPECT_FALSE(type(13, 0));
    EXPECT_TRUE(type(13, 55.5));
  };
  EXPECT_TRUE(articles::AG_KARB1(Value(4)));
  EXPECT_EQ(editable, std::vector<int>{13});
  EXPECT_EQ(stored("AELSZAR"), 55.5);
  EXPECT_EQ(stored("AAR1"), 100);
}

TEST_F(PriceChangeTest, WhoSeesWhat) {
  struct Case {
    Value level;
    int list;
    int forms;
    bool editable;
  } cases[] = {
      {Value(10), 3, 1, false}, {Value(9), 5, 1, false}, {Value("9"), 3, 1, false}, {Value(8), 3, 0, false}, {Value(9), 3, 1, true},
  };
  for (const auto& c : cases) {
    rt::publics::set("nIllKulcs", c.level);
    forms = 0;
    editable.clear();
    articles::AG_KARB1(Value(c.list));
    EXPECT_EQ(forms, c.forms) << c.list;
    EXPECT_EQ(!editable.empty(), c.editable) << c.list;
  }
}

TEST_F(PriceChangeTest, LeftWithEscWritesNothing) {
  rt::publics::set("nIllKulcs", 9);
  key = 27;
  typing = [this] { EXPECT_TRUE(type(7, 999)); };
  EXPECT_FALSE(articles::AG_KARB1(Value(3)));
  EXPECT_EQ(stored("AAR1"), 100);
  EXPECT_FALSE(rt::callFunction("ISRLOCKED").logicalOr(true));
}

TEST(ArticleCodeCut, AtTheFirstSlash) {
  EXPECT_EQ(articles::GBCIKKSZ("AB/CDE"), "AB    ");
  EXPECT_EQ(articles::GBCIKKSZ("/X"), "  ");
  EXPECT_EQ(articles::GBCIKKSZ("ABC"), "ABC");
  EXPECT_EQ(articles::GBCIKKSZ("A/B/C"), "A    ");
  EXPECT_EQ(rt::callFunction("GBCIKKSZ", {Value("AB/CDE")}).stringOr(""), "AB    ");
}

}  // namespace
}  // namespace vab::testing
