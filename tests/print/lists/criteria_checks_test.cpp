// The range and date checks of the criteria fields and the enumeration window's hand-over.
#include "print/lists/criteria_checks.h"

#include "lists_test_support.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"
#include "print/lists/criteria_entry.h"
#include "ui/form/entry_state.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Date;
using rt::Value;

class CriteriaChecksTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    provide("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return Value("O");
    });
  }
  void TearDown() override {
    form::SETOGETACTIVE(Value());
    UtilTest::TearDown();
  }
  std::vector<std::string> boxes;
};

TEST_F(CriteriaChecksTest, FromNotAboveTo) {
  rt::PrivateScope scope;
  Value& rows = scope.declare("aFelt", Value::array());
  struct Case {
    int lang;
    Value lo, hi;
    bool ok;
    std::string box;
  } cases[] = {
      {1, Value(Date::fromYmd(2019, 2, 1)), Value(Date::fromYmd(2019, 1, 31)), false, "Hibás adat !|Adatsorrend hiba !"},
      {2, Value(Date::fromYmd(2019, 2, 1)), Value(Date::fromYmd(2019, 1, 31)), false, "|Reichefolge Fehler !"},
      {3, Value(5), Value(2), false, "|Data sequence error !"},
      {1, Value(Date::fromYmd(2019, 2, 1)), Value(Date()), true, ""},
      {1, Value(2), Value(5), true, ""},
      {1, Value("B "), Value("A "), false, "Hibás adat !|Adatsorrend hiba !"},
      {1, Value("A "), Value("B "), true, ""},
      {1, Value(5), Value(0), true, ""},
  };
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    rows = arr({arr({c.lo, c.hi})});
    boxes.clear();
    EXPECT_EQ(TOLIGELL(1), c.ok) << rt::debugString(rows);
    EXPECT_EQ(boxes.empty() ? "" : boxes[0], c.box);
  }
  // The field's own check runs first; only when it passes is the range looked at.
  rows = arr({arr({Value(5), Value(2)})});
  int own = 0;
  bool ownAnswer = false;
  const Value valid(rt::CodeBlock::fromFunction([&](rt::Args) { ++own; return Value(ownAnswer); }));
  boxes.clear();
  EXPECT_FALSE(rt::evalBlock(TOLIGBLK(1, valid)).asLogical());
  EXPECT_TRUE(boxes.empty());
  ownAnswer = true;
  EXPECT_FALSE(rt::evalBlock(TOLIGBLK(1, valid)).asLogical());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(own, 2);
  rows = arr({arr({Value(1), Value(2)})});
  EXPECT_TRUE(rt::evalBlock(TOLIGBLK(1)).asLogical());
}

TEST_F(CriteriaChecksTest, DateText) {
  auto g = std::make_shared<FakeGet>(1, 1);
  form::SETOGETACTIVE(getValue(g));
  for (const auto& [text, ok] : {std::pair{"2019.02.28", true}, std::pair{"2019.02.30", false}, std::pair{"    .  .  ", true},
                                 std::pair{"2019.13.01", false}, std::pair{"2019.1 .01", false}}) {
    g->buffer = text;
    boxes.clear();
    EXPECT_EQ(D_JODAT(), ok) << text;
    EXPECT_EQ(boxes, ok ? std::vector<std::string>{} : std::vector<std::string>{"|Nem érvényes dátum !"}) << text;
  }
}

// ";" on a criterion: ten copies of it in a nested window at the right edge; accepted rows become
// the alternatives (colour 7), Esc removes alternatives or a mark (colour 0).
TEST_F(CriteriaChecksTest, EnumerationWindow) {
  std::vector<std::vector<Value>> calls;
  Value answer;
  int closed = 0;
  provide("GENLEV", [&](rt::Args a) {
    EXPECT_EQ(rt::procName(0), "FELSOROL");  // the nested window knows where it runs
    calls.emplace_back(a.span().begin(), a.span().end());
    return answer;
  });
  provide("ABLAKZAR", [&](rt::Args) { ++closed; return Value(); });
  const Value table = arr({arr({"ARU"})});
  const Value rows = arr({arr({"  ", "  "}), arr({Value(0), Value(0), Value(), "!"})});
  auto num = std::make_shared<FakeGet>(2, 1, Value(0));
  form::SETOGETACTIVE(getValue(num));
  const Value win = arr({3, 10, 20, 50});

  answer = arr({arr({1, 1}), arr({5, 7})});
  FELSOROL(table, arr({1, 4}), arr({Value(), arr({true})}), Value(12), rows, win);
  ASSERT_EQ(calls.size(), 1u);
  const auto& c = calls[0];
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(rt::debugString(c[2]), "{3, 40, 20, 80, NIL, NIL, 10}");
  EXPECT_EQ(rt::debugString(c[4]), "{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}");
  EXPECT_EQ(len(c[11]), 10u);  // a marked criterion opens ten empty rows
  EXPECT_EQ(rt::debugString(at(c[11], 10)), "{0, 0}");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(at(at(rows, 2), 4).asArray(), answer.asArray());
  EXPECT_EQ(num->colour, kColourAlternatives);
  EXPECT_EQ(num->focused, 1);

  // Opened again: the stored rows come back, completed to ten.
  answer = Value::array();
  FELSOROL(table, arr({1, 4}), arr({Value(), arr({true})}), Value(12), rows, win);
  EXPECT_EQ(rt::debugString(at(calls[1][11], 2)), "{5, 7}");
  EXPECT_EQ(len(calls[1][11]), 10u);
  // That was Esc: the alternatives are gone.
  EXPECT_TRUE(at(at(rows, 2), 4).isNil());
  EXPECT_EQ(num->colour, kColourPlain);

  // An empty text field of width 12: ten rows of 12 blanks.
  auto text = std::make_shared<FakeGet>(1, 1, Value(std::string(12, ' ')));
  form::SETOGETACTIVE(getValue(text));
  FELSOROL(table, arr({1, 4}), arr({Value(), arr({true})}), Value(12), rows, win, Value("C"));
  const Value preset = calls[2][11];
  ASSERT_EQ(len(preset), 10u);
  EXPECT_EQ(at(at(preset, 7), 1).asString(), std::string(12, ' '));
  EXPECT_EQ(at(at(preset, 7), 2).asString(), std::string(12, ' '));
  EXPECT_EQ(len(at(rows, 1)), 2u);  // Esc on a plain criterion changes nothing
}

}  // namespace
}  // namespace vab::test
