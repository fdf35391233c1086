// Column sets joined without repeats, look-up columns made from a named set, and the column test.
#include "print/lists/spec_arrays.h"

#include "lists_test_support.h"
#include "platform/rt/memvar.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Value;

class SpecArraysTest : public testing::UtilTest {};

TEST_F(SpecArraysTest, JoinsAndRepeats) {
  const Value partner = arr({arr({"PARTNER", "Partnerek", false})});
  const Value agtor = arr({arr({"AGTOR", "Ágazatok", false})});
  const Value copy = arr({arr({"PARTNER", "Partnerek", false})});
  const Value p2 = arr({partner, 6, 2}), p3 = arr({partner, 6, 3});

  EXPECT_EQ(rt::debugString(TOMBSUM(arr({1, 2}), arr({2, 3}))), "{1, 2, 2, 3}");
  const Value joined = TOMBSUMS(arr({1, p2}), arr({arr({partner, 6, 2}), p3, 1}));
  ASSERT_EQ(len(joined), 4u);
  EXPECT_EQ(at(joined, 1).asNumber(), 1);
  EXPECT_EQ(at(at(joined, 3), 3).asNumber(), 3);
  EXPECT_EQ(at(joined, 4).asNumber(), 1);  // a plain column is never looked for

  struct Case {
    Value x, y;
    bool same;
  } cases[] = {
      {Value(2), Value(2), true},
      {Value(2), Value(3), false},
      {p2, arr({partner, 6, 2}), true},
      {p2, arr({copy, 6, 2}), false},  // an equal copy of the descriptor is another table
      {p2, p3, false},
      {arr({partner, 6, arr({agtor, 2, 5})}), arr({partner, 6, 2}), true},  // through key 2 = column 2
      {arr({"Név", Value(), "C"}), arr({"Név", Value(), "N"}), true},
      {arr({"Név", Value(), "C"}), arr({"Név", Value(1), "C"}), false},
      {arr({partner, 6, 2}), Value(6), true},
      {Value("x"), Value("x"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(FEGYEZIK(c.x, c.y), c.same) << rt::debugString(c.x) << " ~ " << rt::debugString(c.y);
  EXPECT_TRUE(NINCSFLDELEM(arr({p2}), Value(2)));
  EXPECT_FALSE(NINCSFLDELEM(arr({p2}), arr({partner, 6, 2})));
}

TEST_F(SpecArraysTest, LookUpColumnsFromNamedSets) {
  rt::PrivateScope scope;
  const Value partner = scope.declare("partner", arr({arr({"PARTNER"})}));
  const Value header = scope.declare("szlafej", arr({arr({"SZLAFEJ"})}));
  scope.declare("PartLstSp", arr({1, 3}));
  const Value direct = FLDSPECADD(Value("partlstSp"), Value("PARTNER"), Value(6), Value(), Value(), 3);
  ASSERT_EQ(len(direct), 2u);
  EXPECT_EQ(at(at(direct, 2), 1).asArray(), partner.asArray());
  EXPECT_EQ(at(at(direct, 2), 3).asNumber(), 3);
  const Value via = FLDSPECADD(Value("PartlstSp"), Value("partner"), Value(6), Value("szlafej"), Value(1), 5);
  EXPECT_EQ(at(at(via, 1), 1).asArray(), header.asArray());
  EXPECT_EQ(at(at(via, 1), 2).asNumber(), 1);
  EXPECT_EQ(at(at(at(via, 1), 3), 2).asNumber(), 6);
  const Value four = FLDSPECADD(Value("PartlstSp"), Value("partner"), Value(6), Value("szlafej"), Value(), 4);
  EXPECT_TRUE(at(at(four, 1), 2).isNil());
  EXPECT_EQ(len(FLDSPECADD(Value("nincs"), Value("partner"), Value(6), Value(), Value(), 3)), 0u);
}

}  // namespace
}  // namespace vab::test
