#include "ui/entry/get_util.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rt/dates.h"

namespace vab::entry::get_util_test {

using rt::Value;

struct Held {
  std::shared_ptr<Value> v = std::make_shared<Value>();
  rt::Get make(Value start, std::string pic = {}) {
    *v = std::move(start);
    auto var = v;
    rt::Get g(Value(rt::CodeBlock::fromFunction([var](rt::Args a) {
                if (a.count() >= 1) *var = a[1];
                return *var;
              })),
              std::move(pic));
    g.setFocus();
    return g;
  }
};

TEST(EntryConversions, LogicalText) {
  const NumField f;
  for (const char* t : {"y", "T", "Y", "t"}) EXPECT_TRUE(tdXform(t, "L", f).asLogical()) << t;
  for (const char* t : {"N", "F", "I", "J", " "}) EXPECT_FALSE(tdXform(t, "L", f).asLogical()) << t;
  EXPECT_TRUE(tdXform("x", "Q", f).isNil());
  EXPECT_EQ(tdXform("ab ", "C", f).asString(), "ab ");
}

TEST(EntryConversions, NumericCleaning) {
  struct Case {
    const char* text;
    NumField field;
    const char* clean;
  };
  const Case cases[] = {
      {"1,234.50", {"", 10, false, "."}, "   1234.50"},
      {"-12a3", {"", 10, false, "."}, "      -123"},
      {"1.234,50", {"", 10, true, ","}, "   1234.50"},   // euro field, comma locale
      // A euro field under a comma locale showing the Get's own buffer: the point is decimal.
      {"    600.00", {"", 10, true, ","}, "    600.00"},
      {"    600.00", {"9999999.99", 10, true, ","}, "    600.00"},
      {"  1,000.50", {"999,999.99", 10, true, ","}, "   1000.50"},  // the picture's thousands place
      {"600,5", {"", 10, true, ","}, "     600.5"},               // the separator the clerk typed
      {"12 34-5", {"99 99-9", 7, false, "."}, "12345"},  // blank and minus places skipped, 2 shorter
      {"123456789", {"", 5, false, "."}, "12345"},         // too long: the leftmost kept
  };
  for (const auto& c : cases) EXPECT_EQ(tdNumClean(c.text, c.field), c.clean) << c.text;
  EXPECT_DOUBLE_EQ(tdXform("1,234.50", "N", {"", 10, false, "."}).asNumber(), 1234.5);
  EXPECT_DOUBLE_EQ(tdXform("abc", "N", {"", 10, false, "."}).asNumber(), 0);
}

TEST(EntryConversions, DateCheck) {
  EXPECT_TRUE(tdOkDate("    .  .  "));
  EXPECT_TRUE(tdOkDate("  /  /  "));
  EXPECT_TRUE(tdOkDate("2026.02.28"));
  EXPECT_FALSE(tdOkDate("2026.02.30"));
  EXPECT_TRUE(tdXform("2026.02.30", "D", {}).asDate().empty());
}

TEST(EntryConversions, ThousandsFixup) {
  EXPECT_EQ(TDFIXUP(Value(1234567.89, 2)), "1,234,567.89");
  EXPECT_EQ(TDFIXUP(Value(-1234.0, 0)), "-1,234");
  EXPECT_EQ(TDFIXUP(Value(1234567.0, 0), 5), "4,567");
  EXPECT_EQ(TDFIXUP(Value(999.0, 0), 6), "   999");
  EXPECT_EQ(TDFIXUP(Value(1234567890123.0, 0)), "1234,567,890,123");  // beyond 12 digits ungrouped
  EXPECT_EQ(TDFIXUP(Value(5.0, 0), 3, ",", ".", "$"), " $5");
}

TEST(EntryConversions, LengthWithoutZeroCodes) {
  EXPECT_EQ(tdLen(std::string("ab\0cd", 5)), 4);
  EXPECT_EQ(tdLen("őrző"), 4);
}

TEST(EntryEditOperations, CopyLeavesPictureLiteralsOut) {
  Held h;
  rt::Get r = h.make(Value("12345678"), "@R XXXX-XX-XX");
  EXPECT_EQ(r.buffer(), "1234-56-78");
  EXPECT_EQ(*tdmCopyText(r, {3, 8}), "3456");
  EXPECT_EQ(*tdmCopyText(r, {1, 11}), "12345678");  // all marked: the value
  Held u;
  rt::Get f = u.make(Value("1234-56-78"), "@!");
  EXPECT_EQ(*tdmCopyText(f, {8, 3}), "34-56");
  Held n;
  rt::Get plain = n.make(Value("abc"));
  EXPECT_FALSE(tdmCopyText(plain, {1, 3}).has_value());
}

TEST(EntryEditOperations, TypingOverMarking) {
  struct Case {
    Marked m;
    bool insert;
    const char* buffer;
  };
  const Case cases[] = {
      {{2, 5}, true, "aef       "},
      {{5, 2}, false, "adef      "},
      {{2, 3}, false, "abcdef    "},  // one character in overstrike: no real marking
      {{3, 3}, true, "abcdef    "},
  };
  for (const auto& c : cases) {
    Held h;
    rt::Get g = h.make(Value("abcdef    "));
    g.setPos(7);
    tdHandleMarked(g, c.m, c.insert);
    EXPECT_EQ(g.buffer(), c.buffer) << c.m.first << "," << c.m.second << " " << c.insert;
    if (std::string(c.buffer) != "abcdef    ") {
      EXPECT_EQ(g.pos(), 2);
    }
  }
}

TEST(EntryEditOperations, DeleteMarked) {
  Held h;
  rt::Get g = h.make(Value("abcdefgh"));
  g.setPos(3);
  tdDeleteMarked(g, {3, 3});
  EXPECT_EQ(g.buffer(), "abdefgh ");
  tdDeleteMarked(g, {5, 2});
  EXPECT_EQ(g.buffer(), "afgh    ");
  EXPECT_EQ(g.pos(), 2);
}

TEST(EntryEditOperations, PasteIntoCharacterAndNumericFields) {
  Held h;
  rt::Get g = h.make(Value("abcdefgh"));
  tdPasteMarked(g, {2, 4}, std::string("X\r\nY"), true, {});
  EXPECT_EQ(g.buffer(), "aXYdefgh");
  tdPasteMarked(g, {2, 4}, std::nullopt, true, {});  // no text: nothing, the marking stays
  EXPECT_EQ(g.buffer(), "aXYdefgh");
  Held n;
  rt::Get num = n.make(Value(0.0, 2), "9999999.99");
  num.delEnd();
  tdPasteMarked(num, {1, 1}, std::string("12,5"), false, {"9999999.99", 10, false, "."});
  num.assign();
  EXPECT_DOUBLE_EQ(n.v->asNumber(), 12.5);
}

TEST(EntryEditOperations, ShiftEnd) {
  Held h;
  rt::Get g = h.make(Value("abc   "));
  Marked m{1, 1};
  EXPECT_TRUE(tdmShiftEnd(m, g));
  EXPECT_EQ(g.pos(), 4);
  EXPECT_EQ(m.second, 4);
  EXPECT_FALSE(tdmShiftEnd(m, g));
}

TEST(EntryEditOperations, PopMenuEnabling) {
  auto on = popMenuEnabled(false, {3, 3}, 5, false);
  EXPECT_FALSE(on[0]);                                // unchanged: no undo
  EXPECT_FALSE(on[2] || on[3] || on[5]);              // nothing marked
  EXPECT_FALSE(on[4]);                                // empty clipboard
  EXPECT_TRUE(on[7]);
  on = popMenuEnabled(true, {1, 6}, 5, true);
  EXPECT_TRUE(on[0] && on[2] && on[3] && on[4] && on[5]);
  EXPECT_FALSE(on[7]);                                // all marked
  EXPECT_EQ(popMenuItems()[7], "~Mindet kijelöli");
  const int keys[] = {21, 0, 24, 3, 22, 65582, 0, 1};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(popMenuKey(i), keys[i - 1]) << i;
}

}  // namespace vab::entry::get_util_test
