// The accessors of dynamic values: a text, a number, an array element, NIL or empty where the
// value is something else.
#include "platform/rt/value_access.h"

#include <gtest/gtest.h>

namespace vab::rt {
namespace {

TEST(ValueAccess, ElementsOutsideTheArrayReadNil) {
  const Value a = Value::array({Value("a"), Value(2), Value()});
  EXPECT_EQ(text(at(a, 1)), "a");
  EXPECT_EQ(num(at(a, size_t{2})), 2);
  for (int n : {0, -1, 4}) EXPECT_TRUE(at(a, n).isNil()) << n;
  EXPECT_TRUE(at(a, 3).isNil());
  EXPECT_TRUE(at(Value("abc"), 1).isNil());
  EXPECT_TRUE(at(Value(), 1).isNil());
  // An element read is a copy of the value, the array itself is shared.
  const Value inner = Value::array({Value(1)});
  EXPECT_EQ(at(Value::array({inner}), 1).asArray(), inner.asArray());
}

TEST(ValueAccess, OtherTypesReadEmptyOrZero) {
  EXPECT_EQ(text(Value(12)), "");
  EXPECT_EQ(text(Value()), "");
  EXPECT_EQ(num(Value("12")), 0);
  EXPECT_EQ(num(Value(true)), 0);
  EXPECT_EQ(num(Value::number(-2.5)), -2.5);
}

}  // namespace
}  // namespace vab::rt
