#include "platform/rt/get.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/rt/dates.h"

namespace vab::rt::get_test {

struct Var {
  std::shared_ptr<Value> v = std::make_shared<Value>();
  Value block() {
    auto var = v;
    return Value(CodeBlock::fromFunction([var](Args a) {
      if (a.count() >= 1) *var = a[1];
      return *var;
    }));
  }
};

Get makeGet(Var& var, Value start, std::string pic = {}) {
  *var.v = std::move(start);
  Get g(var.block(), std::move(pic));
  g.setFocus();
  return g;
}

TEST(RuntimeGet, BuildsBufferTypeAndDecimalPosition) {
  Var v;
  Get n = makeGet(v, Value(1234.5, 2), "9999999.99");
  EXPECT_EQ(n.type(), 'N');
  EXPECT_EQ(n.buffer(), "   1234.50");
  EXPECT_EQ(n.decPos(), 8);
  EXPECT_EQ(n.pos(), 1);
  Var c;
  Get t = makeGet(c, Value("ab   "));
  EXPECT_EQ(t.type(), 'C');
  EXPECT_EQ(t.length(), 5);
  Var d;
  Get dt = makeGet(d, Value(Date()));
  EXPECT_EQ(dt.type(), 'D');
  EXPECT_FALSE(dt.isEditable(5));  // the separator of "    .  .  "
}

TEST(RuntimeGet, PictureRefusesCharactersThatDoNotFit) {
  Var v;
  Get g = makeGet(v, Value("    "), "99AA");
  EXPECT_FALSE(g.overstrike("x"));  // a letter in a digit place
  EXPECT_TRUE(g.rejected());
  EXPECT_EQ(g.buffer(), "    ");
  EXPECT_TRUE(g.overstrike("1"));
  EXPECT_TRUE(g.overstrike("2"));
  EXPECT_FALSE(g.overstrike("3"));
  EXPECT_TRUE(g.overstrike("q"));
  EXPECT_EQ(g.buffer(), "12q ");
  Var u;
  Get up = makeGet(u, Value("   "), "@!");
  up.overstrike("é");
  EXPECT_EQ(up.buffer(), "É  ");
}

TEST(RuntimeGet, InsertShiftsOnlyTheInputRunAndSkipsLiterals) {
  Var v;
  Get g = makeGet(v, Value("123456"), "@R 999-999");
  EXPECT_EQ(g.buffer(), "123-456");
  g.setPos(2);
  g.insert("9");
  EXPECT_EQ(g.buffer(), "192-456");  // the run ends at the literal
  EXPECT_EQ(g.pos(), 3);
  g.overstrike("0");
  EXPECT_EQ(g.pos(), 5);  // over the "-"
  EXPECT_EQ(g.untransform().asString(), "190456");
}

TEST(RuntimeGet, FirstKeyReplacesNumberAndDecimalsFollowThePoint) {
  Var v;
  Get g = makeGet(v, Value(1234.5, 2), "9999999.99");
  g.delEnd();
  EXPECT_EQ(g.buffer(), "       .  ");
  g.insert("5");
  g.toDecPos();
  EXPECT_EQ(g.buffer(), "      5.00");
  EXPECT_EQ(g.pos(), 9);
  g.overstrike("2");
  g.assign();
  EXPECT_DOUBLE_EQ(v.v->asNumber(), 5.2);
}

TEST(RuntimeGet, NegativeNumberAndDeleteKeys) {
  Var v;
  Get g = makeGet(v, Value(0.0, 0), "99999");
  g.delEnd();
  g.overstrike("-");
  g.overstrike("1");
  g.overstrike("2");
  EXPECT_DOUBLE_EQ(g.untransform().asNumber(), -12);
  g.backSpace();
  EXPECT_EQ(g.buffer(), "-1   ");
  g.home();
  g.del();
  EXPECT_EQ(g.buffer(), "1    ");
}

TEST(RuntimeGet, CursorMovesAndWords) {
  Var v;
  Get g = makeGet(v, Value("ab cd ef  "));
  g.end();
  EXPECT_EQ(g.pos(), 9);
  g.wordLeft();
  EXPECT_EQ(g.pos(), 7);
  g.wordLeft();
  EXPECT_EQ(g.pos(), 4);
  g.wordRight();
  EXPECT_EQ(g.pos(), 7);
  g.home();
  g.delWordRight();
  EXPECT_EQ(g.buffer(), "cd ef     ");
  g.end();
  g.delWordLeft();
  EXPECT_EQ(g.buffer(), "cd        ");
}

TEST(RuntimeGet, TypingTheLastCellSetsTypeOut) {
  Var v;
  Get g = makeGet(v, Value("  "));
  g.overstrike("a");
  EXPECT_FALSE(g.typeOut());
  g.overstrike("b");
  EXPECT_TRUE(g.typeOut());
  EXPECT_EQ(g.pos(), 2);
}

TEST(RuntimeGet, UndoRestoresOriginalIntoVariable) {
  Var v;
  Get g = makeGet(v, Value("abc"));
  g.overstrike("x");
  g.assign();
  EXPECT_EQ(v.v->asString(), "xbc");
  g.undo();
  EXPECT_EQ(v.v->asString(), "abc");
  EXPECT_EQ(g.buffer(), "abc");
}

TEST(RuntimeGet, DatesAndLogicals) {
  Var v;
  Get d = makeGet(v, Value(Date()));
  for (char c : std::string("20260228")) d.overstrike(std::string(1, c));
  EXPECT_EQ(d.buffer(), "2026.02.28");
  d.assign();
  EXPECT_EQ(dtoc(v.v->asDate()), "2026.02.28");
  Var l;
  Get g = makeGet(l, Value(false));
  EXPECT_FALSE(g.overstrike("x"));
  EXPECT_TRUE(g.overstrike("t"));
  EXPECT_TRUE(g.untransform().asLogical());
}

TEST(RuntimeGet, InsertSettingIsPerTask) {
  const bool was = insertMode();
  setInsertMode(!was);
  EXPECT_EQ(insertMode(), !was);
  setInsertMode(was);
}

}  // namespace vab::rt::get_test
