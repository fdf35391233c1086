#include "ui/browse/filter.h"

#include <filesystem>

#include "platform/rt/memvar.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/columns.h"

using namespace vab;
using namespace vab::testing;
using rt::Value;

namespace {

class FilterTest : public BrowseTest {
 protected:
  // A column whose value is `current`.
  Value column() {
    auto c = browse::newColumn(false);
    c->column()->heading = "Név";
    c->column()->dataBlock = rt::CodeBlock::fromFunction([this](rt::Args) { return current; });
    return Value(rt::ObjectPtr(c));
  }
  bool keeps(const Value& condition, Value v) {
    current = std::move(v);
    return rt::evalBlock(condition).asLogical();
  }
  // The dialog answers with these values (Esc when `key` is 27) and records what it was shown.
  void dialog(std::vector<Value> answers, int key = 3) {
    provide("AGETINP", [this, answers, key](rt::Args a) {
      title = a[3].stringOr("");
      rows = a[4];
      Value* g = rt::varRef("aGet");
      for (size_t i = 0; i < answers.size(); ++i) g->asArray()->items[i] = answers[i];
      return Value(key);
    });
    provide("ABLAKZAR", [this](rt::Args) {
      ++closed;
      return Value();
    });
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items) out.push_back(r.asArray()->items[0].asArray()->items[0].asString());
    return out;
  }
  Value current;
  std::string title;
  Value rows;
  int closed = 0;
};

std::string fold(const char* s) { return browse::foldText(s); }

TEST_F(FilterTest, TextConditions) {
  Value col = column();
  struct Case {
    Value condition;
    const char* value;
    bool kept;
  };
  const Value begins = browse::CFELTGEN1(col, fold("AB"), "");
  const Value beginsWithPart = browse::CFELTGEN1(col, fold("AB"), fold("C"));
  const Value range = browse::CFELTGEN3(col, fold("B"), fold("D"));
  const Value contains = browse::CFELTGEN2(col, fold("B"), 0);
  const Case cases[] = {
      {begins, "Abc", true},         {begins, "AB", true},           {begins, "xab", false},
      {beginsWithPart, "ABC", true}, {beginsWithPart, "ABXC", true}, {beginsWithPart, "ABX", false},
      {range, "B", true},            {range, "BA", true},            {range, "C", true},
      {range, "DZZ", true},          {range, "A", false},            {range, "E", false},
      {contains, "xab", true},       {contains, "xyz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(keeps(c.condition, Value(c.value)), c.kept) << c.value;
  EXPECT_FALSE(keeps(browse::CFELTGEN2(col, "", 0), Value("abc"))) << "an empty part is contained nowhere";
}

TEST_F(FilterTest, NumberAndLogicalConditions) {
  Value col = column();
  struct Case {
    Value condition;
    double value;
    bool kept;
  };
  const Value zero = browse::NFELTGEN(col, Value(-0.0001, 4), Value(0.0001, 4));
  const Value notZero = browse::NFELTGENN(col);
  const Value from100 = browse::NFELTGEN(col, Value(100), Value(0));
  const Value upTo5 = browse::NFELTGEN(col, Value(0), Value(5));
  const Value equal = browse::NFELTGEN(col, Value(7));
  const Case cases[] = {
      {zero, 0, true},       {zero, 0.00005, true},    {zero, 0.0002, false},
      {notZero, 0.002, true}, {notZero, 0.0005, false}, {from100, 100, true},
      {from100, 99.99, false}, {upTo5, -3, true},       {upTo5, 5.01, false},
      {equal, 7, true},      {equal, 7.5, false},
  };
  for (const Case& c : cases) EXPECT_EQ(keeps(c.condition, Value::number(c.value, 5)), c.kept) << c.value;
  const Value yes = browse::LFELTGEN(col, Value(true));
  EXPECT_TRUE(keeps(yes, Value(true)));
  EXPECT_FALSE(keeps(yes, Value(false)));
  // A date range with both ends open keeps every record.
  EXPECT_TRUE(keeps(browse::NFELTGEN(col, Value(rt::Date()), Value(rt::Date())), Value(rt::Date::fromYmd(2026, 1, 2))));
}

TEST_F(FilterTest, TypedTextStaysAValue) {
  // Something that would run as code if it were pasted into a compiled text.
  const std::string typed = "\") .OR. FERASE(\"x\") .OR. (\"";
  std::filesystem::path victim = dir_ / "x";
  touch("x");
  int calls = 0;
  provide("FERASE", [&](rt::Args) {
    ++calls;
    return Value(0);
  });
  Value col = column();
  const Value c = browse::CFELTGEN2(col, fold(typed.c_str()), 0);
  EXPECT_FALSE(keeps(c, Value("anything")));
  EXPECT_TRUE(keeps(c, Value(typed)));
  const Value b = browse::CFELTGEN1(col, fold(typed.c_str()), "");
  EXPECT_FALSE(keeps(b, Value("x")));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(std::filesystem::exists(victim));
}

TEST_F(FilterTest, TextModeSearchesTheJoinedTextColumns) {
  Value blocks = arr({blk([](rt::Args) { return Value("AB  "); }), blk([](rt::Args) { return Value("CD"); })});
  EXPECT_TRUE(browse::TSZOVKERES(blocks, fold("bc")));
  EXPECT_FALSE(browse::TSZOVKERES(blocks, fold("b c")));
  EXPECT_TRUE(rt::evalBlock(browse::TCFELTGEN(blocks, fold("ABCD"))).asLogical());
}

TEST_F(FilterTest, DialogRowsTitleAndAnswers) {
  Value col = column();
  Value cols = Value(true);  // the array picker: no table behind the column
  current = Value("Kovács");
  dialog({Value("ko    ")});
  Value cond = browse::SZURBEKER(col, Value(), cols, Value());
  EXPECT_EQ(title, "Név szűrés (Ctrl+S : Be , Alt+S : Ki)");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Szöveg kezdete", "Szövegben van ", ">=  Nagyobb egyenlő", "<=  Kisebb  egyenlő "}));
  ASSERT_TRUE(cond.isBlock());
  EXPECT_TRUE(keeps(cond, Value("Kovács")));
  EXPECT_FALSE(keeps(cond, Value("Nagy")));
  EXPECT_EQ(closed, 1);

  current = Value::number(1234.5, 2);
  dialog({Value(), Value(), Value(), Value("I")});
  cond = browse::SZURBEKER(col, Value(), cols, Value());
  EXPECT_EQ(labels().size(), 4u);
  EXPECT_EQ(labels()[3], "=0  0 érték (Igen/Nem)");
  EXPECT_TRUE(keeps(cond, Value::number(0.00005, 5)));
  EXPECT_FALSE(keeps(cond, Value::number(0.0002, 4)));

  // Row 3 is refused while it is below row 2.
  current = Value(5);
  dialog({Value(0), Value(100), Value(50), Value(" ")});
  browse::SZURBEKER(col, Value(), cols, Value());
  rt::PrivateScope s;
  s.declare("aGet", arr({Value(0), Value(100), Value(50), Value(" ")}));
  EXPECT_FALSE(rt::evalBlock(rows.asArray()->items[2].asArray()->items[2]).asLogical());
  rt::varRef("aGet")->asArray()->items[2] = Value(150);
  EXPECT_TRUE(rt::evalBlock(rows.asArray()->items[2].asArray()->items[2]).asLogical());

  // Esc, or nothing entered: no condition.
  current = Value("x");
  dialog({Value("abc")}, 27);
  EXPECT_TRUE(browse::SZURBEKER(col, Value(), cols, Value()).isNil());
  dialog({});
  EXPECT_TRUE(browse::SZURBEKER(col, Value(), cols, Value()).isNil());
  // A value of a kind without rows: no dialog at all.
  current = arr({});
  closed = 0;
  EXPECT_TRUE(browse::SZURBEKER(col, Value(), cols, Value()).isNil());
  EXPECT_EQ(closed, 0);
}

}  // namespace
