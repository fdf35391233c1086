// The query field list: which criteria of a table's window a saved report offers, and
// the sort translation entries that go with them.
#include "print/lists/query_fields.h"

#include "lists_test_support.h"
#include "platform/rt/memvar.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;

class QueryFieldsTest : public testing::UtilTest {
 protected:
  // Runs LEVVEZSTR in list mode over four criteria (specs 101..104, controls "c1".."c4").
  Value run(const std::string& spec, const std::string& key, const Value& offset, double feltDb) {
    scope_.reset();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("cLekFldSpec", Value(spec));
    sortMap_ = scope_->declare("aSortEltol", Value::array());
    scope_->declare("nFeltDb", Value(feltDb, 0));
    return LEVVEZSTR(Value(key), arr({101, 102, 103, 104}), arr({"c1", "c2", "c3", "c4"}), offset);
  }
  void TearDown() override {
    scope_.reset();
    UtilTest::TearDown();
  }
  static std::vector<long> positions(const Value& r) {
    std::vector<long> out;
    for (const Value& e : r.asArray()->items) out.push_back(static_cast<long>(at(e, 1).asNumber()));
    return out;
  }
  static std::vector<std::vector<double>> triples(const Value& a) {
    std::vector<std::vector<double>> out;
    for (const Value& e : a.asArray()->items) out.push_back({at(e, 1).asNumber(), at(e, 2).asNumber(), at(e, 3).asNumber()});
    return out;
  }
  std::unique_ptr<rt::PrivateScope> scope_;
  Value sortMap_;
};

// The entries follow aSpecs, carry spec and control, and each kept criterion gets its sort
// translation {place here, offset + position, nFeltDb + count}.
TEST_F(QueryFieldsTest, KeptCriteriaAndTheirSortTranslation) {
  const Value r = run("SZLAFEJ3,1SZLATET2", "SZLAFEJ", Value(0), 0);
  ASSERT_EQ(positions(r), (std::vector<long>{1, 3}));
  EXPECT_EQ(at(at(r, 2), 2).asNumber(), 103);
  EXPECT_EQ(at(at(r, 2), 3).asString(), "c3");
  EXPECT_EQ(triples(sortMap_), (std::vector<std::vector<double>>{{1, 1, 1}, {2, 3, 2}}));

  run("SZLAFEJ3,1SZLATET2", "SZLAFEJ", Value(10), 4);
  EXPECT_EQ(triples(sortMap_), (std::vector<std::vector<double>>{{1, 11, 5}, {2, 13, 6}}));

  // Without a numeric offset nothing is translated.
  EXPECT_EQ(positions(run("SZLAFEJ3,1", "SZLAFEJ", Value(), 0)), (std::vector<long>{1, 3}));
  EXPECT_EQ(len(sortMap_), 0u);
}

TEST_F(QueryFieldsTest, SegmentsAndOddEntries) {
  struct Case {
    std::string spec, key;
    std::vector<long> kept;
  } cases[] = {
      {"SZLAFEJ3,1SZLATET2", "SZLATET", {2}},     // a later segment
      {"SZLAFEJ0,2", "SZLAFEJ", {}},              // the first number is 0: nothing
      {"SZLAFEJ2,9", "SZLAFEJ", {2}},             // beyond the criteria
      {"SZLAFEJ 4, 2,2", "SZLAFEJ", {2, 4}},      // blanks, a repeat, order of aSpecs
      {"SZLAFEJ2.5,3,-1", "SZLAFEJ", {3}},        // fractional and negative select nothing
      {"SZLATET1", "SZLAFEJ", {}},                // the key is absent
      {"", "SZLAFEJ", {}},
      {"SZLAFEJ1,4", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(positions(run(c.spec, c.key, Value(0), 0)), c.kept) << c.spec << " / " << c.key;
}

// Key-test mode: the first character of the key's entry list when it is a digit.
TEST_F(QueryFieldsTest, KeyTestMode) {
  rt::PrivateScope scope;
  Value& spec = scope.declare("cLekFldSpec", Value("SZLAFEJ12,3"));
  EXPECT_EQ(LEVVEZSTR(Value("SZLAFEJ")).asString(), "1");
  EXPECT_EQ(LEVVEZSTR(Value("SZLAFEJ"), arr({1}), Value::array()).asString(), "1");
  spec = Value("SZLAFEJ,3");
  EXPECT_EQ(LEVVEZSTR(Value("SZLAFEJ")).asString(), "");
  spec = Value("SZLATET1");
  EXPECT_EQ(LEVVEZSTR(Value("SZLAFEJ")).asString(), "");
}

}  // namespace
}  // namespace vab::test
