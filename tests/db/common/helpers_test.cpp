#include "db/common/helpers.h"

#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

using vab::rt::Value;

namespace {

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

TEST(DbHelpers, ElemeSafeAccess) {
  Value a = arr({Value(10), Value(20)});
  EXPECT_EQ(vab::ELEME(a, 2).asNumber(), 20);
  EXPECT_TRUE(vab::ELEME(a, 3).isNil());
  EXPECT_TRUE(vab::ELEME(Value(), 1).isNil());
  EXPECT_TRUE(vab::ELEME(Value("abc"), 1).isNil());
  // An array element comes back as the same array, not a copy.
  Value inner = arr({Value(1)});
  Value outer = arr({inner});
  EXPECT_EQ(vab::ELEME(outer, 1).asArray().get(), inner.asArray().get());
  // Through the registry, as stored texts call it.
  EXPECT_EQ(vab::rt::callFunction("ELEME", {a, Value(1)}).asNumber(), 10);
}

TEST(DbHelpers, MfillGivesFalsePerElementOrCharacter) {
  Value m = vab::MFILL(arr({Value("a"), Value("b"), Value("c")}));
  ASSERT_EQ(m.asArray()->size(), 3u);
  for (auto& v : m.asArray()->items) EXPECT_FALSE(v.asLogical());
  EXPECT_EQ(vab::MFILL(arr({})).asArray()->size(), 0u);
  EXPECT_EQ(vab::MFILL(Value("őrző")).asArray()->size(), 4u);  // characters, not bytes
}

TEST(DbHelpers, NatPositionsAndCounts) {
  struct Case {
    const char* text;
    const char* ch;
    int k;
    int64_t want;
  } cases[] = {
      {"A B C", " ", 2, 4}, {"A B C", " ", 3, 0}, {"A B C", " ", 0, 2}, {"A B C", " ", -1, 2},
      {"A B C", "  ", 1, 0},  // two characters never match
      {"őaőb", "ő", 2, 3},    // character positions
      {"", "x", 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vab::NAT(c.text, c.ch, c.k), c.want) << c.text << "/" << c.ch << "/" << c.k;
}

TEST(DbHelpers, StrtrAndCimcolorgen) {
  EXPECT_EQ(vab::STRTR(7, 5), "00007");
  EXPECT_EQ(vab::STRTR(123, 2), "**");
  EXPECT_EQ(vab::CIMCOLORGEN("B/W,W/B,,,N/BG"), "N/BG");
  EXPECT_EQ(vab::CIMCOLORGEN("N/BG"), "N/BG");
}

TEST(DbHelpers, AblvizsgKeepsWindowInsideEightyColumns) {
  Value spec = arr({Value(2), Value(70), Value(10), Value(75), Value(), Value(true)});
  vab::ABLVIZSG(spec, 20);
  EXPECT_EQ(spec.asArray()->at(2).asNumber(), 60);
  EXPECT_EQ(spec.asArray()->at(4).asNumber(), 79);
  Value wide = arr({Value(2), Value(10), Value(10), Value(20)});
  vab::ABLVIZSG(wide, 81);  // beyond 80 nothing changes
  EXPECT_EQ(wide.asArray()->at(4).asNumber(), 20);
  Value ok = arr({Value(2), Value(10), Value(10), Value(40)});
  vab::ABLVIZSG(ok, 20);  // already wide enough
  EXPECT_EQ(ok.asArray()->at(2).asNumber(), 10);
  EXPECT_EQ(ok.asArray()->at(4).asNumber(), 40);
}

TEST(DbHelpers, SzindefFillsColourSettings) {
  vab::SZINDEF();
  EXPECT_EQ(vab::rt::publics::get("MENUSZIN").asString(), "B/W,W/B,,,N/BG");
  EXPECT_EQ(vab::rt::publics::get("ABLAKSZIN").asString(), "B/W,N/BG,,,W/B");
  EXPECT_EQ(vab::rt::publics::get("BEKERSZIN").asString(), "B/W,B/BG,,,GR+/R");
  EXPECT_EQ(vab::rt::publics::get("MSGSZIN").asString(), "B/W,W/B,,,N/BG");
  EXPECT_EQ(vab::rt::publics::get("KODKIEGSZN").asString(), ",B/W,W/B,B+/W,W+/BG,B*/W,W+/BG");
}

}  // namespace
