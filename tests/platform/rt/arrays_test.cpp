#include <gtest/gtest.h>

#include <string>

#include "platform/rt/arrays.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"

using namespace vab::rt;

namespace {
Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
std::string show(const Value& v) { return debugString(v); }
Value block(std::function<Value(Args)> fn) { return Value(CodeBlock::fromFunction(std::move(fn))); }
}  // namespace

TEST(Arrays, CreateGrowAndShrink) {
  Value a = arrayNew({2, 3});
  EXPECT_EQ(show(a), "{{NIL, NIL, NIL}, {NIL, NIL, NIL}}");
  // Nested rows are distinct arrays.
  a.asArray()->at(1).asArray()->at(1) = Value(1);
  EXPECT_TRUE(a.asArray()->at(2).asArray()->at(1).isNil());
  Value xv = arr({});
  Array& x = *xv.asArray();
  aadd(x, Value("a"));
  aadd(x, Value(2));
  asize(x, 4);
  EXPECT_EQ(x.size(), 4u);
  asize(x, 1);
  EXPECT_EQ(show(xv), "{\"a\"}");
  EXPECT_TRUE(atail(Array()).isNil());
  EXPECT_THROW(asize(x, int64_t{1} << 40), RuntimeError);
  EXPECT_THROW(arrayNew({int64_t{1} << 40}), RuntimeError);
}

TEST(Arrays, ScanByValueAndByBlock) {
  Task t("arrays");
  TaskScope scope(t);
  Value av = arr({"alma", "körte", 1, "1", Value(Date::fromYmd(2024, 1, 1)), "szilva"});
  const Array& a = *av.asArray();
  EXPECT_EQ(ascan(a, Value("kö")), 2u);  // the "=" rule: prefix with SET EXACT off
  EXPECT_EQ(ascan(a, Value("1")), 4u);   // elements of other types are skipped, not errors
  EXPECT_EQ(ascan(a, Value(1)), 3u);
  EXPECT_EQ(ascan(a, Value(Date::fromYmd(2024, 1, 1))), 5u);
  EXPECT_EQ(ascan(a, Value("alma"), 2), 0u);
  EXPECT_EQ(ascan(a, Value("szilva"), 2, 3), 0u);
  EXPECT_EQ(ascan(a, Value("szilva"), 2, 5), 6u);
  t.settings.exact = true;
  EXPECT_EQ(ascan(a, Value("kö")), 0u);
  Value isNum = block([](Args b) { return Value(b[1].isNumeric()); });
  EXPECT_EQ(ascan(a, isNum), 3u);
  Value atPos = block([](Args b) { return Value(b[2].asNumber() == 4); });
  EXPECT_EQ(ascan(a, atPos), 4u);
}

TEST(Arrays, SortDefaultOrderBlocksAndRanges) {
  Value nums = arr({3, 1, 2, 10});
  asort(*nums.asArray());
  EXPECT_EQ(show(nums), "{1, 2, 3, 10}");

  Value mixed = arr({"b", 2, Value(), true, "a", 1, "ab"});
  asort(*mixed.asArray());
  EXPECT_EQ(show(mixed), "{NIL, .T., 1, 2, \"a\", \"ab\", \"b\"}");

  Value desc = arr({1, 3, 2});
  asort(*desc.asArray(), 1, -1, block([](Args b) { return Value(b[1].asNumber() > b[2].asNumber()); }));
  EXPECT_EQ(show(desc), "{3, 2, 1}");

  // Rows by their first column; equal keys keep their order.
  Value rows = arr({arr({2, "b"}), arr({1, "x"}), arr({2, "a"}), arr({1, "y"})});
  asort(*rows.asArray(), 1, -1,
        block([](Args b) { return Value(b[1].asArray()->at(1).asNumber() < b[2].asArray()->at(1).asNumber()); }));
  EXPECT_EQ(show(rows), "{{1, \"x\"}, {1, \"y\"}, {2, \"b\"}, {2, \"a\"}}");

  Value part = arr({9, 5, 4, 3, 0});
  asort(*part.asArray(), 2, 3);
  EXPECT_EQ(show(part), "{9, 3, 4, 5, 0}");

  // An inconsistent block still leaves a permutation; a failing one leaves the array as it was.
  Value odd = arr({4, 2, 3, 1, 5});
  asort(*odd.asArray(), 1, -1, block([](Args) { return Value(true); }));
  asort(*odd.asArray());
  EXPECT_EQ(show(odd), "{1, 2, 3, 4, 5}");
  Value keep = arr({2, 1});
  EXPECT_THROW(asort(*keep.asArray(), 1, -1, block([](Args) -> Value { argError("<"); })), RuntimeError);
  EXPECT_EQ(show(keep), "{2, 1}");
}

TEST(Arrays, DeleteInsertFillCopyClone) {
  Value a = arr({1, 2, 3, 4});
  adel(*a.asArray(), 2);
  EXPECT_EQ(show(a), "{1, 3, 4, NIL}");
  ains(*a.asArray(), 1);
  EXPECT_EQ(show(a), "{NIL, 1, 3, 4}");
  adel(*a.asArray(), 9);  // out of range: nothing happens
  afill(*a.asArray(), Value(0), 2, 2);
  EXPECT_EQ(show(a), "{NIL, 0, 0, 4}");
  Value dst = arr({"a", "b", "c"});
  acopy(*arr({7, 8, 9}).asArray(), *dst.asArray(), 2, -1, 2);
  EXPECT_EQ(show(dst), "{\"a\", 8, 9}");
  acopy(*dst.asArray(), *dst.asArray(), 1, 2, 2);  // overlapping copy within one array
  EXPECT_EQ(show(dst), "{\"a\", \"a\", 8}");

  Value nested = arr({1, arr({2, arr({3})})});
  ArrayPtr copy = aclone(*nested.asArray());
  copy->at(2).asArray()->at(2).asArray()->at(1) = Value(99);
  EXPECT_EQ(show(nested), "{1, {2, {3}}}");
  // A self-containing array clones into a self-containing copy instead of recursing forever.
  Value self = arr({1});
  aadd(*self.asArray(), self);
  ArrayPtr selfCopy = aclone(*self.asArray());
  EXPECT_EQ(selfCopy->at(2).asArray(), selfCopy);
  selfCopy->items.clear();
  self.asArray()->items.clear();
}

TEST(Arrays, RegisteredWithTheLanguagesArguments) {
  Value a = arr({3, 1, 2});
  double sum = 0, idx = 0;
  Value adder = block([&](Args b) {
    sum += b[1].asNumber();
    idx += b[2].asNumber();
    return Value();
  });
  callFunction("AEVAL", {a, adder});
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(idx, 6);
  Value sorted = callFunction("ASORT", {a, Value(), Value(), block([](Args b) {
                                          return Value(b[1].asNumber() > b[2].asNumber());
                                        })});
  EXPECT_EQ(sorted.asArray(), a.asArray());  // the same array, sorted in place
  EXPECT_EQ(show(a), "{3, 2, 1}");
  EXPECT_EQ(callFunction("ASCAN", {a, Value(2)}).asNumber(), 2);
  EXPECT_EQ(show(callFunction("ARRAY", {Value(2)})), "{NIL, NIL}");
  EXPECT_EQ(callFunction("ATAIL", {a}).asNumber(), 1);
  EXPECT_EQ(callFunction("AADD", {a, Value("x")}).asString(), "x");
  EXPECT_EQ(a.asArray()->size(), 4u);
  EXPECT_EQ(callFunction("VALTYPE", {a}).asString(), "A");
  EXPECT_TRUE(callFunction("EMPTY", {arr({})}).asLogical());
  EXPECT_EQ(callFunction("IIF", {Value(false), Value(1), Value(2)}).asNumber(), 2);
  EXPECT_EQ(callFunction("EVAL", {block([](Args b) { return Value::number(b[1].asNumber() + 1); }), Value(41)}).asNumber(), 42);
  EXPECT_THROW(callFunction("ASORT", {Value("x")}), RuntimeError);
}

TEST(Arrays, EmptyCoversEveryType) {
  struct Case {
    Value v;
    bool empty;
  } cases[] = {
      {Value(), true},      {Value(false), true},        {Value(true), false}, {Value(0), true},
      {Value(0.5, 1), false}, {Value(" \t\r\n"), true}, {Value(" a"), false}, {Value(Date()), true},
      {Value(Date::fromYmd(2024, 1, 1)), false}, {arr({}), true}, {arr({Value()}), false},
      {block([](Args) { return Value(); }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(callFunction("EMPTY", {c.v}).asLogical(), c.empty) << debugString(c.v);
}
