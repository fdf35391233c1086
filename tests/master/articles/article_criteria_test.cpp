// The article criteria windows handed to the list generator: which rows, checks and window
// placement each caller gets, and what the product-number answer does to the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master/articles/article_criteria.h"
#include "master/articles/article_fixture.h"
#include "platform/rt/types.h"

namespace vab::testing {
namespace {

class ArticleCriteria : public ArticleTest {
 protected:
  void SetUp() override {
    ArticleTest::SetUp();
    rt::publics::tryGet("FelhNev", firmWas);
    exportWas = rt::publics::get("lAgExport");
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      args.assign(11, Value());
      for (size_t i = 1; i <= 11 && i <= a.count(); ++i) args[i - 1] = a[i];
      if (a.count() >= 11) a.ref(11) = Value("Cikkszám: A-B");
      return criteria;
    });
  }
  void TearDown() override {
    rt::publics::set("FelhNev", firmWas);
    rt::publics::set("lAgExport", exportWas);
    ArticleTest::TearDown();
  }
  static std::vector<int> numbers(const Value& list) {
    std::vector<int> out;
    for (const Value& v : list.asArray()->items) out.push_back(v.isArray() ? -1 : static_cast<int>(v.numberOr(0)));
    return out;
  }
  static const Value& item(const Value& a, size_t n) { return a.asArray()->at(n); }
  static bool fromTo(const Value& spec) { return spec.isArray() && spec.asArray()->at(1).logicalOr(false); }

  std::vector<Value> args;
  Value criteria = Value::array({Value::array({Value("A"), Value("B")})});
  Value firmWas = Value(""), exportWas;
};

TEST_F(ArticleCriteria, TheArticleRowsOfTheArticleTable) {
  rt::publics::set("FelhNev", Value("Teszt Kft."));
  rt::publics::set("lAgExport", Value(false));
  const Value r = articles::AGTOR_LEV2(Value(), Value());
  ASSERT_EQ(args.size(), 11u);
  EXPECT_EQ(numbers(args[4]), (std::vector<int>{1, 2, 3, 8, 4, 5, 6, 9, 10, 11, 12, 13, 14, 7, 15, 16, 17, 18, 19, -1}));
  ASSERT_EQ(args[5].asArray()->size(), 20u);
  const Value& last = item(args[4], 20);
  EXPECT_EQ(item(last, 1).stringOr(""), "Készl.kevés");
  EXPECT_EQ(item(last, 3).stringOr(""), "C");
  EXPECT_EQ(item(item(args[5], 20), 4).stringOr(""), "AMALATT");
  for (size_t row = 1; row <= 20; ++row) {
    const bool want = row == 1 || row == 7 || row == 8 || (row >= 10 && row <= 17) || row == 19;
    EXPECT_EQ(fromTo(item(args[5], row)), want) << row;
  }
  EXPECT_EQ(item(item(args[5], 5), 3).stringOr(""), "999999999");
  EXPECT_EQ(args[0].numberOr(-1), 0);
  EXPECT_EQ(numbers(args[2]).size(), 8u);
  EXPECT_EQ(item(args[2], 1).numberOr(0), 1);
  // The article code is 14 characters wide: the window moves left and captions get 20 columns.
  EXPECT_EQ(item(args[2], 2).numberOr(0), 7);
  EXPECT_EQ(item(args[2], 7).numberOr(0), 3);
  EXPECT_EQ(args[6].numberOr(0), 20);
  EXPECT_EQ(args[7].numberOr(0), 35);
  EXPECT_EQ(args[3].stringOr(""), "Árutörzs leválogatás");
  EXPECT_EQ(item(args[1], 1).asArray()->at(1).stringOr(""), item(rt::publics::get("agtor"), 1).asArray()->at(1).stringOr("?"));
  ASSERT_EQ(r.asArray()->size(), 4u);
  EXPECT_EQ(item(r, 1).asArray()->size(), 1u);
  EXPECT_EQ(item(r, 3).stringOr(""), "Árutörzs leválogatás");
  EXPECT_EQ(item(r, 4).stringOr(""), "Cikkszám: A-B");
  // Esc: no criteria.
  criteria = Value::array();
  EXPECT_TRUE(rt::isEmpty(item(articles::AGTOR_LEV2(Value(0), Value(0)), 1)));
}

TEST_F(ArticleCriteria, ExportAccountProductNumbersAndAnotherListsWindow) {
  rt::publics::set("lAgExport", Value(true));
  rt::publics::set("FelhNev", Value("vosefez Bt."));
  articles::AGTOR_LEV2(Value(6), Value(0));
  const std::vector<int> got = numbers(args[4]);
  ASSERT_EQ(got.size(), 22u);
  EXPECT_EQ(got[20], 20);
  EXPECT_EQ(item(item(args[4], 22), 1).stringOr(""), "Term.számmal (I/N)");
  EXPECT_EQ(item(item(args[5], 22), 3).stringOr(""), "!");
  EXPECT_EQ(item(args[2], 1).numberOr(0), -1);
  EXPECT_EQ(args[0].numberOr(0), 6);
  EXPECT_EQ(numbers(item(args[2], 7)), (std::vector<int>{3, 0}));
  // SULA: the ledger account becomes a from-to row.
  rt::publics::set("lAgExport", Value(false));
  rt::publics::set("FelhNev", Value("Sula Kft."));
  articles::AGTOR_LEV2(Value(0), Value(0));
  EXPECT_EQ(numbers(args[4]).size(), 20u);
  EXPECT_TRUE(fromTo(item(args[5], 5)));
}

TEST_F(ArticleCriteria, TheOtherGoodsTable) {
  rt::publics::set("FelhNev", Value("Teszt Kft."));
  rt::publics::set("lAgExport", Value(true));
  articles::AGTOR_LEV2(Value(0), Value(1));
  EXPECT_EQ(numbers(args[4]), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  const std::vector<bool> ranges{true, false, false, false, false, true, true};
  for (size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(fromTo(item(args[5], i + 1)), ranges[i]) << i + 1;
  EXPECT_EQ(item(item(args[5], 4), 3).stringOr(""), "999999999");
  EXPECT_EQ(item(args[1], 1).asArray()->at(1).stringOr(""), item(rt::publics::get("agtor1"), 1).asArray()->at(1).stringOr("?"));
}

TEST_F(ArticleCriteria, TheProductNumberAnswerCutsOrKeepsTheCodes) {
  rt::publics::set("FelhNev", Value("VOSEFEZ"));
  rt::publics::set("lAgExport", Value(false));
  struct Case {
    const char* answer;
    const char* from;
    const char* to;
    bool cut;
  } cases[] = {{"N", "ABC", "ABD", true}, {"I", "ABC/1", "ABD/9", false}};
  for (const Case& c : cases) {
    std::vector<Value> rows(21, Value::array({Value(""), Value("")}));
    rows[0] = Value::array({Value("ABC/1"), Value("ABD/9")});
    rows[20] = Value::array({Value(c.answer), Value(c.answer)});
    criteria = Value::array(std::move(rows));
    const Value r = articles::AGTOR_LEV2(Value(0), Value(0));
    const Value& code = item(item(r, 1), 1);
    EXPECT_EQ(item(code, 1).stringOr(""), c.from) << c.answer;
    EXPECT_EQ(item(code, 2).stringOr(""), c.to) << c.answer;
    EXPECT_EQ(item(item(r, 2), 1).isArray(), c.cut) << c.answer;
    EXPECT_EQ(rt::evalBlock(item(item(item(r, 2), 21), 2)).stringOr(""), c.answer);
  }
}

TEST_F(ArticleCriteria, TheExtraArticleFields) {
  for (const int asked : {0, 4}) {
    const Value r = articles::AGTOR_LEV22(Value(asked));
    EXPECT_EQ(numbers(args[4]), (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}));
    for (size_t row = 1; row <= 14; ++row) EXPECT_EQ(fromTo(item(args[5], row)), row <= 3) << row;
    if (asked)
      EXPECT_EQ(numbers(item(args[2], 7)), (std::vector<int>{10, 0}));
    else
      EXPECT_EQ(item(args[2], 7).numberOr(0), 3);
    EXPECT_TRUE(args[6].isNil());
    EXPECT_EQ(args[7].numberOr(0), 35);
    EXPECT_EQ(item(r, 3).stringOr(""), "Árutörzs leválogatás");
  }
  std::string typed;
  rt::registerFunction("GETVAR", [&typed](rt::Args) { return Value(typed); });
  const Value valid = item(item(args[5], 4), 2);
  EXPECT_EQ(item(item(args[5], 4), 3).stringOr(""), "@!");
  for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{{"SG4", false}, {"XYZ", false}, {"   ", true}, {"SG2", true}, {"SG3", true}}) {
    typed = text;
    EXPECT_EQ(rt::evalBlock(valid).logicalOr(!ok), ok) << text;
  }
}

}  // namespace
}  // namespace vab::testing
