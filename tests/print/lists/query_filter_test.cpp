// The query criteria as test blocks: the case table of what each kind of row selects, values
// that would break out of a compiled text, the index range of the first suitable row, and what
// the builder leaves as it found it.
#include "print/lists/query_filter.h"

#include <fstream>

#include "platform/rt/strings.h"
#include "print/lists/query_fixture.h"
#include "util/hungarian.h"

namespace vab::test {
namespace {

using Names = std::vector<std::string>;

const std::string kHostile = "*') .OR. FERASE('x') .OR. ('";

class QueryFilterTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    base_ = makeBase({{"ABCD", 5, date(2024, 1, 5), true},
                      {"abc", 10, date(2024, 2, 10), false},
                      {"XABC", 15, date(2024, 3, 15), true},
                      {"AB", 20, date(2024, 4, 20), false},
                      {"XCD", 25, date(2024, 5, 25), true},
                      {"*STAR", 30, date(2024, 6, 30), false},
                      {"Q*CDQ", 35, date(2024, 7, 5), true},
                      {"O'Brien", 40, date(2024, 8, 10), false}});
  }
  // The criteria with `r` in the row of field `field` (1 NEV, 2 SZAM, 3 DATUM, 4 AKTIV).
  Value criteria(int field, const Value& r) {
    std::vector<Value> rows(4);
    for (auto& x : rows) x = row({});
    rows[static_cast<size_t>(field - 1)] = r;
    return arr(rows);
  }
  Value fields() { return arr({Value(1), Value(2), Value(3), Value(4)}); }
  void index(const std::string& bag, const std::string& key) {
    table::WorkArea::IndexCreate ic;
    ic.bagPath = (dir_ / bag).string();
    ic.keyText = key;
    table::workAreas().area(base_)->createIndex(ic);
  }
  Value rangeOf(const Value& crit) {
    Value blocks, seek;
    FILTARRGEN(crit, fields(), blocks, &seek);
    return seek;
  }
  int base_ = 0;
};

TEST_F(QueryFilterTest, EachKindOfRowSelectsWhatItSays) {
  struct Case {
    const char* what;
    int field;
    Value row;
    Names want;
  } cases[] = {
      {"prefix, both sides folded", 1, row(Value("ABC")), {"ABCD", "abc"}},
      {"exact keeps the blanks", 1, row(Value(rt::padr("ABC", 40)), {}, Value(true)), {"abc"}},
      {"contains", 1, row(Value("*BC")), {"ABCD", "abc", "XABC"}},
      {"a lone star is a text", 1, row(Value("*")), {"*STAR"}},
      {"alternatives", 1, row(Value("AB;CD")), {"ABCD", "abc", "XABC", "AB", "XCD", "Q*CDQ"}},
      {"last part keeps its star", 1, row(Value("AB;*CD")), {"ABCD", "abc", "XABC", "AB", "Q*CDQ"}},
      {"first part drops its star", 1, row(Value("*AB;CD")), {"ABCD", "abc", "XABC", "AB", "XCD", "Q*CDQ"}},
      {"a trailing ; is cut", 1, row(Value("AB;  ")), {"ABCD", "abc", "AB"}},
      {"text range", 1, row(Value("A"), Value("AZ")), {"ABCD", "abc", "AB"}},
      {"a quote in the value", 1, row(Value("*O'BRIEN")), {"O'Brien"}},
      {"a quote, prefix", 1, row(Value("o'b")), {"O'Brien"}},
      {"no way out of the test", 1, row(Value(kHostile)), {}},
      {"negated", 1, row(Value("ABC"), {}, {}, Value("!")), {"XABC", "AB", "XCD", "*STAR", "Q*CDQ", "O'Brien"}},
      {"other values fold too", 1, row(Value("ABC"), {}, {}, arr({arr({Value("xcd"), {}}), arr({Value("O'"), Value("P")})})),
       {"ABCD", "abc", "XCD", "O'Brien"}},
      {"number range", 2, row(Value(10), Value(20)), {"abc", "XABC", "AB"}},
      {"a text for a number", 2, row(Value(" 15")), {"XABC"}},
      {"number with other values", 2, row(Value(10), {}, {}, arr({arr({Value(30), {}}), arr({Value(35), Value(40)})})),
       {"abc", "*STAR", "Q*CDQ", "O'Brien"}},
      {"date", 3, row(date(2024, 3, 15)), {"XABC"}},
      {"date range", 3, row(date(2024, 2, 1), date(2024, 4, 30)), {"abc", "XABC", "AB"}},
      {"date as text", 3, row(Value("2024.05.25")), {"XCD"}},
      {"yes letter", 4, row(Value("I")), {"ABCD", "XABC", "XCD", "Q*CDQ"}},
      {"no letter", 4, row(Value("N")), {"abc", "AB", "*STAR", "O'Brien"}},
  };
  touch("x");
  for (auto& c : cases) {
    for (bool exactOn : {false, true}) {
      rt::currentTask().settings.exact = false;
      Value values;
      const Value tests = FILTARRGEN(criteria(c.field, c.row), fields(), values);
      ASSERT_EQ(tests.asArray()->size(), 1u) << c.what;
      // The blocks compare as the query does whatever SET EXACT says when they run.
      rt::currentTask().settings.exact = exactOn;
      EXPECT_EQ(selected(tests, values), c.want) << c.what << (exactOn ? " (exact on)" : "");
      rt::currentTask().settings.exact = false;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "x"));
}

TEST_F(QueryFilterTest, TheYesLetterFollowsTheLanguage) {
  rt::publics::set("R_Nyelv", Value(2));
  Value values;
  const Value tests = FILTARRGEN(criteria(4, row(Value("J"))), fields(), values);
  EXPECT_EQ(selected(tests, values), (Names{"ABCD", "XABC", "XCD", "Q*CDQ"}));
}

TEST_F(QueryFilterTest, RowsThatAreSetGetABlockEachInRowOrder) {
  const Value crit = arr({row(Value("*B")), row({}), row({}, date(2024, 3, 31)), row(Value("I"))});
  Value values;
  const Value tests = FILTARRGEN(crit, fields(), values);
  EXPECT_EQ(tests.asArray()->size(), 3u);
  EXPECT_EQ(values.asArray()->size(), 3u);
  EXPECT_EQ(selected(tests, values), (Names{"ABCD", "XABC"}));
  // A trailing ";" is cut in the caller's row, padded to its length.
  const Value cut = criteria(1, row(Value("AB;  ")));
  FILTARRGEN(cut, fields(), values);
  EXPECT_EQ(cut.asArray()->at(1).asArray()->at(1).stringOr("?"), "AB   ");
  EXPECT_FALSE(FELTKELL(row(Value("  "), Value(""), Value(true))));
  EXPECT_TRUE(FELTKELL(row({}, {}, {}, Value("!"))));
}

TEST_F(QueryFilterTest, TheFirstSuitableRowGivesTheIndexRange) {
  index("TN.NTX", "NEV");
  EXPECT_EQ(rt::debugString(rangeOf(criteria(1, row(Value("abc   "))))), R"({1, 1, "abc", "abc"})");
  EXPECT_EQ(rt::debugString(rangeOf(criteria(1, row(Value("A  "), Value("B  "))))), R"({1, 1, "A", "B"})");
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("*BC")))).isNil());
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("AB;CD")))).isNil());
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("ABC"), {}, {}, Value("!")))).isNil());
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("ABC"), {}, {}, arr({arr({Value("X"), {}})})))).isNil());
}

TEST_F(QueryFilterTest, ACollationKeyGivesAFiveElementRange) {
  index("TH.NTX", "HUpper(NEV)");
  const Value r = rangeOf(criteria(1, row(Value("ab  "), Value(" xc "))));
  ASSERT_TRUE(r.isArray());
  ASSERT_EQ(r.asArray()->size(), 5u);
  EXPECT_EQ(r.asArray()->at(1).asNumber(), 1);
  EXPECT_EQ(r.asArray()->at(2).asNumber(), 1);
  EXPECT_EQ(r.asArray()->at(3).stringOr("?"), HUPPER("ab"));
  EXPECT_EQ(r.asArray()->at(4).stringOr("?"), HUPPER("xc"));
  EXPECT_EQ(r.asArray()->at(5).asNumber(), 2);
  // No range from a contains value.
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("*b")))).isNil());
}

TEST_F(QueryFilterTest, ADateDigitsKeyStartsAtTheDigits) {
  index("TD.NTX", "DTOS(DATUM)");
  const Value r = rangeOf(criteria(3, row(date(2024, 2, 1), date(2024, 4, 30))));
  EXPECT_EQ(rt::debugString(r).substr(0, 18), R"({3, 1, "20240201",)");
  ASSERT_TRUE(r.isArray() && r.asArray()->size() == 4);
  EXPECT_TRUE(rt::valuesEqual(r.asArray()->at(4), date(2024, 4, 30), true));
}

TEST_F(QueryFilterTest, ExactAreaAndOrderAreLeftAsFound) {
  index("TN.NTX", "NEV");
  index("TD.NTX", "DTOS(DATUM)");
  table::workAreas().area(base_)->setOrder(2);
  table::workAreas().area(base_)->goTo(3);
  rt::currentTask().settings.exact = true;
  EXPECT_TRUE(rangeOf(criteria(1, row(Value("AB")))).isArray());
  EXPECT_TRUE(rt::currentTask().settings.exact);
  EXPECT_EQ(table::workAreas().current(), base_);
  EXPECT_EQ(table::workAreas().area(base_)->order(), 2);
  EXPECT_EQ(table::workAreas().area(base_)->recNo(), 3u);
  rt::currentTask().settings.exact = false;
}

TEST(QueryKeyTextTest, OperatorPositionsAndFieldsInKeys) {
  EXPECT_EQ(MUVELETPOS("KOD+NEV"), 4u);
  EXPECT_EQ(MUVELETPOS("KOD+HUPPER(NEV)"), 15u);
  EXPECT_EQ(MUVELETPOS("NEV"), 0u);
  EXPECT_EQ(TOBBFELTGEN("AB;*CD"), "('AB'$H_Upper(p).or.'*CD'$H_Upper(p))");
  EXPECT_EQ(TOBBFELTGEN("ab ;O'x"), "('AB '$H_Upper(p).or.\"O'X\"$H_Upper(p))");
}

TEST_F(QueryFilterTest, AFieldCountsInAKeyBeforeItsFirstOperator) {
  // NEV is field 1, SZAM field 2; NE is no field but NEV holds it.
  EXPECT_TRUE(VANFLDINDEX(1, "HUPPER(NEV)+STR(SZAM)"));
  EXPECT_FALSE(VANFLDINDEX(2, "HUPPER(NEV)+STR(SZAM)"));
  EXPECT_TRUE(VANFLDINDEX(2, "SZAM+NEV"));
  EXPECT_FALSE(VANFLDINDEX(1, "SZAM+NEV"));
  EXPECT_FALSE(VANFLDINDEX(3, "SZAM+NEV"));
  EXPECT_TRUE(VANFLDINDEX(1, "NEVX"));
}

}  // namespace
}  // namespace vab::test
