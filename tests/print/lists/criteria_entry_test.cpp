// The criteria window's entry helpers: marks, saved criteria put back, F3's previous values,
// completed controls, help keys and tooltips.
#include "print/lists/criteria_entry.h"

#include "lists_test_support.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "ui/tips/tooltip_texts.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Date;
using rt::Value;

class CriteriaEntryTest : public testing::UtilTest {
 protected:
  void TearDown() override {
    table::workAreas().closeAll();
    UtilTest::TearDown();
  }
};

TEST_F(CriteriaEntryTest, MarksToggle) {
  struct Case {
    std::vector<Value> keys;
    Value mark;
    int colour;
  } cases[] = {
      {{Value("!")}, Value("!"), kColourNegated},
      {{Value(true)}, Value(true), kColourEmptyMark},
      {{Value("!"), Value("!")}, Value(), kColourPlain},
      {{Value("!"), Value(true)}, Value(), kColourPlain},              // "#" only removes the "!"
      {{Value("!"), Value(true), Value(true)}, Value(true), kColourEmptyMark},
  };
  for (const Case& c : cases) {
    auto g = std::make_shared<FakeGet>(1, 1);
    const Value row = arr({"KP", "KP"});
    for (const Value& k : c.keys) SETFLDCOLOR(getValue(g), row, k);
    ASSERT_EQ(len(row), 4u);
    EXPECT_EQ(rt::debugString(at(row, 4)), rt::debugString(c.mark));
    EXPECT_EQ(g->colour, c.colour);
  }
  // Alternatives go with either key.
  auto g = std::make_shared<FakeGet>(1, 1);
  const Value row = arr({"A", "", Value(), arr({arr({"B", ""})})});
  SETFLDCOLOR(getValue(g), row, Value("!"));
  EXPECT_TRUE(at(row, 4).isNil());
  EXPECT_EQ(g->colour, kColourPlain);
}

// Saved criteria lines: a text padded to its field, a numeric range, dates from yyyymmdd numbers
// and from STOD, marks with their colour; anything else changes nothing and runs nothing.
TEST_F(CriteriaEntryTest, SavedCriteriaGoIntoRowsAndFields) {
  rt::PrivateScope scope;
  const Value rows = scope.declare("aFelt", arr({arr({"      ", "      "}), arr({0, 0}), arr({Value(Date()), Value(Date())}),
                                                 arr({" ", " "}), arr({Value(Date()), Value(Date())})}));
  scope.declare("aSortEltol", arr({arr({1, 12, 1}), arr({2, 13, 2}), arr({3, 14, 3}), arr({4, 15, 4}), arr({5, 16, 5})}));
  bool ran = false;
  provide("QUIT", [&](rt::Args) { ran = true; return Value(); });
  std::vector<std::shared_ptr<FakeGet>> g{std::make_shared<FakeGet>(1, 1), std::make_shared<FakeGet>(2, 1),
                                          std::make_shared<FakeGet>(2, 2), std::make_shared<FakeGet>(3, 1),
                                          std::make_shared<FakeGet>(3, 2), std::make_shared<FakeGet>(5, 1),
                                          std::make_shared<FakeGet>(5, 2)};
  Value gets = Value::array();
  for (auto& x : g) gets.asArray()->items.push_back(getValue(x));
  const std::string text =
      "12:ABC\r\n13:100;200\r\n 14:{20240101,20240131} \r\n5:\r\n15:I\r\n16:{STOD(\"20240201\"),STOD(\"20240229\"),NIL,\"!\"}\r\n"
      "11:zzz\r\n17:zzz\r\nszemét\r\n12:{||Quit()}\r\n13:{Quit(),1}";
  FELTSPECFELD(Value(text), gets, arr({12, 16}));
  EXPECT_FALSE(ran);
  EXPECT_EQ(g[0]->data.stringOr("?"), "ABC   ");
  EXPECT_EQ(at(at(rows, 1), 1).asString(), "ABC   ");
  EXPECT_EQ(g[0]->sets, 1);  // the "to" field of a one-value criterion stays alone
  EXPECT_EQ(g[1]->data.numberOr(-1), 100);
  EXPECT_EQ(g[2]->data.numberOr(-1), 200);
  EXPECT_EQ(g[3]->data.asDate(), Date::fromYmd(2024, 1, 1));
  EXPECT_EQ(g[4]->data.asDate(), Date::fromYmd(2024, 1, 31));
  EXPECT_EQ(at(at(rows, 4), 1).asString(), "I");  // a logical criterion holds its answer letter
  EXPECT_EQ(len(at(rows, 5)), 4u);                // a whole row replaces the criterion's row
  EXPECT_EQ(at(at(rows, 5), 4).asString(), "!");
  EXPECT_EQ(g[5]->data.asDate(), Date::fromYmd(2024, 2, 1));
  EXPECT_EQ(g[6]->data.asDate(), Date::fromYmd(2024, 2, 29));
  EXPECT_EQ(g[5]->colour, kColourNegated);

  // Outside the window's range, or without a translation entry: nothing.
  FELTSPECFELD(Value("12:XYZ\r\n13:5;6"), gets, arr({13, 13}));
  EXPECT_EQ(g[0]->data.stringOr("?"), "ABC   ");
  EXPECT_EQ(g[1]->data.numberOr(-1), 5);
  FELTSPECFELD(Value("20:XYZ"), gets, arr({1, 99}));
  EXPECT_EQ(g[0]->data.stringOr("?"), "ABC   ");
}

TEST_F(CriteriaEntryTest, DatesFromNumbers) {
  const Value row = arr({20240315, Value(0), Value("x")});
  AMINTACONV(row, Value("D"));
  EXPECT_EQ(at(row, 1).asDate(), Date::fromYmd(2024, 3, 15));
  EXPECT_TRUE(at(row, 2).asDate().empty());
  EXPECT_EQ(at(row, 3).asString(), "x");
  const Value other = arr({20240315, 1});
  AMINTACONV(other, Value("N"));
  EXPECT_EQ(at(other, 1).asNumber(), 20240315);
  const Value bad = arr({20241399, "20240102"});
  AMINTACONV(bad, Value("D"));
  EXPECT_TRUE(at(bad, 1).asDate().empty());
  EXPECT_EQ(at(bad, 2).asDate(), Date::fromYmd(2024, 1, 2));
}

// F3: values of the previous rows that exist; marks of rows shorter than the previous one, with
// the colour on the "from" field; cargo values back into the areas of the same alias.
TEST_F(CriteriaEntryTest, PreviousCriteriaRepeated) {
  const Value rows = arr({arr({0, 0}), arr({"  ", "  "}), arr({"  ", "  "})});
  const Value prev = arr({arr({5, 9}), arr({"AB", "  ", Value(), "!"})});
  std::vector<std::shared_ptr<FakeGet>> g{std::make_shared<FakeGet>(1, 1), std::make_shared<FakeGet>(1, 2),
                                          std::make_shared<FakeGet>(2, 1), std::make_shared<FakeGet>(3, 1)};
  Value gets = Value::array();
  for (auto& x : g) gets.asArray()->items.push_back(getValue(x));

  table::createTable((dir_ / "ARU.DBF").string(), {{"KOD", 'C', 5, 0}});
  table::createTable((dir_ / "PARTNER.DBF").string(), {{"KOD", 'C', 5, 0}});
  table::OpenSpec s1, s2;
  s1.file = (dir_ / "ARU").string();
  s2.file = (dir_ / "PARTNER").string();
  const int a1 = table::workAreas().use(s1, 0), a2 = table::workAreas().use(s2, 0);
  AFELTISM(rows, prev, gets, arr({arr({"PARTNER", arr({7, 8})}), arr({"aru", arr({1})})}));
  EXPECT_EQ(g[0]->data.numberOr(-1), 5);
  EXPECT_EQ(g[1]->data.numberOr(-1), 9);
  EXPECT_EQ(g[2]->data.stringOr("?"), "AB");
  EXPECT_EQ(g[3]->sets, 0);
  EXPECT_EQ(at(at(rows, 2), 4).asString(), "!");
  EXPECT_EQ(g[2]->colour, kColourNegated);
  EXPECT_EQ(rt::debugString(table::workAreas().area(a2)->cargo), "{7, 8}");
  EXPECT_TRUE(table::workAreas().area(a1)->cargo.isNil());  // aliases compare exactly
  EXPECT_EQ(table::workAreas().current(), a2);
}

TEST_F(CriteriaEntryTest, CompletedControls) {
  EXPECT_EQ(at(LPICGEN(Value("      0.00"), Value()), 3).asString(), "9999999.99");
  const Value c = LPICGEN(Value("   0"), arr({true}));
  EXPECT_TRUE(at(c, 1).asLogical());
  EXPECT_EQ(at(c, 3).asString(), "9999");

  rt::PrivateScope scope;
  Value& rows = scope.declare("aFelt", arr({arr({" ", " "}), arr({"X", "X"})}));
  const Value controls = Value::array();
  VEZERSET(controls, 2);
  ASSERT_EQ(len(controls), 2u);
  EXPECT_EQ(at(at(controls, 2), 3).asString(), "@!");
  const Value valid = at(at(controls, 2), 2);
  for (const char* v : {" ", "N", "I", "J", "Y", "X", "n"}) {
    at(rows, 2).asArray()->at(1) = Value(v);
    const bool want = std::string(" NIJY").find(v) != std::string::npos;
    EXPECT_EQ(rt::evalBlock(valid).asLogical(), want) << v;
  }
}

TEST_F(CriteriaEntryTest, HelpKeysAndTooltips) {
  table::createTable((dir_ / "ARU.DBF").string(), {{"KOD", 'C', 5, 0}, {"NEV", 'C', 20, 0}, {"AR", 'N', 10, 2}});
  table::createTable((dir_ / "AGTOR.DBF").string(), {{"AGKOD", 'C', 2, 0}, {"AGNEV", 'C', 20, 0}});
  table::OpenSpec s;
  s.file = (dir_ / "ARU").string();
  const int a = table::workAreas().use(s, 0);
  table::OpenSpec s2;
  s2.file = (dir_ / "AGTOR").string();
  table::workAreas().use(s2, 0);
  table::workAreas().select(a);
  EXPECT_EQ(GENLSTHELP(Value(3), Value()), "AR");
  EXPECT_EQ(GENLSTHELP(Value(3), arr({Value(), Value(), Value(), "SAJAT"})), "SAJAT");
  const Value agtor = arr({arr({"AGTOR"})});
  EXPECT_EQ(GENLSTHELP(arr({agtor, 1, 2}), Value()), "AGNEV");
  EXPECT_EQ(table::workAreas().current(), a);
  EXPECT_EQ(GENLSTHELP(arr({"Név", Value()}), Value()), " ");
  EXPECT_EQ(GENLSTHELP(Value("x"), Value()), "");

  const Value check(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }, "{||KodEdit(1)}"));
  EXPECT_EQ(LEVTOOLTIP(Value("Súgó"), Value("C"), check), R_TOOL(arr({10}), Value("Súgó")));
  EXPECT_EQ(LEVTOOLTIP(Value("Súgó"), Value("C"), Value()), R_TOOL(arr({15, 16, 17}), Value("Súgó")));
  EXPECT_EQ(LEVTOOLTIP(Value("Súgó"), Value("D"), Value()), R_TOOL(arr({12, 18}), Value("Súgó")));
  EXPECT_EQ(LEVTOOLTIP(Value("Súgó"), Value("N"), check), R_TOOL(arr({10, 16, 17, 18}), Value("Súgó")));
}

// The calling function's F11 and F12 keep working in the criteria fields.
TEST_F(CriteriaEntryTest, HotKeysOfTheCaller) {
  Value f11, f12;
  provide("SETKEY_R", [&](rt::Args a) {
    const int k = static_cast<int>(a[1].numberOr(0));
    return k == -40 ? f11 : k == -41 ? f12 : Value();
  });
  EXPECT_EQ(len(criteriaHotKeys()), 0u);
  f12 = Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||F12()}"));
  const Value keys = criteriaHotKeys();
  ASSERT_EQ(len(keys), 1u);
  EXPECT_TRUE(at(at(keys, 1), 2).isBlock());
  f11 = f12;
  EXPECT_EQ(len(criteriaHotKeys()), 2u);
}

}  // namespace
}  // namespace vab::test
