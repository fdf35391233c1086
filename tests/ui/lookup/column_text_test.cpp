// Column specs: headings from the descriptors, values and display texts with their type
// letters, and the display formats of look-up columns.
#include "ui/lookup/column_text.h"

#include "platform/rt/picture.h"
#include "ui/lookup/lookup_fixture.h"

namespace vab::testing {
namespace {

using lookup::ADATFORM;
using lookup::CADATGEN;
using lookup::FEJGEN;
using rt::Value;

using ColumnTextTest = LookupTest;

Value block(Value v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args) { return v; }));
}

TEST_F(ColumnTextTest, Headings) {
  struct Case {
    Value spec;
    std::string heading;
  } cases[] = {
      {Value(1), "Szám"},
      {Value(9), " "},  // beyond the heading list
      {Value::array({Value("Összeg"), block(Value(1))}), "Összeg"},
      {Value::array({partner, Value(2), Value(2)}), "Név"},                   // the code table's heading
      {Value::array({partner, Value(2), Value(2), Value()}), "Partner "},     // key field's, "kód" cut
      {Value::array({partner, Value(2), Value(2), Value(true)}), "Partner "},
      {Value::array({partner, Value(2), Value(2), Value::array({Value(), Value(10)})}), "Partner "},
      {Value::array({partner, Value(2), Value(2), Value(20)}), " "},
      {Value::array({partner, Value(2), Value(2), Value("999")}), " "},
      {Value::array({partner, Value(2), Value(2), Value::array({Value("Vevő"), Value(10)})}), "Vevő"},
  };
  for (const auto& c : cases) EXPECT_EQ(FEJGEN(szla, c.spec), c.heading) << rt::debugString(c.spec);
  // Element 2: the field titles; a heading that begins with "kód" stays whole.
  EXPECT_EQ(FEJGEN(szla, Value(2), Value(2)), "Partner kód");
  Value kodFirst = makeDescriptor({"X", "x", false, {}}, {}, Value::array({Value("kód"), Value("kódja")}));
  EXPECT_EQ(FEJGEN(kodFirst, Value::array({partner, Value(1), Value(2), Value()})), "kód");
  EXPECT_TRUE(lookup::KFEJKIF(Value::array()));
  EXPECT_FALSE(lookup::KFEJKIF(Value(20)));
}

TEST_F(ColumnTextTest, ValuesAndTypeLetters) {
  table::workAreas().area(szlaArea)->goTo(1);  // S1, partner B22, warehouse 12
  Value type;
  EXPECT_EQ(CADATGEN(Value(1), &type), "S1      ");
  EXPECT_EQ(type.asString(), "C");
  EXPECT_EQ(CADATGEN(Value(3), &type), " 12");
  EXPECT_EQ(type.asString(), "N");
  struct Case {
    Value spec;
    std::string text, type;
  } cases[] = {
      {Value::array({Value("h"), block(Value(42))}), "        42", "N"},
      {Value::array({Value("h"), block(Value("  szó"))}), "  szó", "C"},
      {Value::array({Value("h"), block(Value("12a"))}), "12a", "N"},
      {Value::array({Value("h"), block(Value(42)), Value("C")}), "        42", "C"},
      {Value::array({Value("h"), block(Value(1234.5, 1)), Value("N"), Value("9,999.99")}), "1,234.50", "N"},
      {Value::array({partner, Value(2), Value(3)}), "2020.01.02", "D"},
      {Value::array({partner, Value("'C333'"), Value(2), Value(5)}), "Gamma", "C"},
      {Value::array({partner, Value(2), Value(4), Value::array({Value("Sz"), Value("99.9")})}), "    3", "N"},
  };
  for (const auto& c : cases) {
    type = Value();
    EXPECT_EQ(CADATGEN(c.spec, &type), c.text) << rt::debugString(c.spec);
    EXPECT_EQ(type.stringOr("?"), c.type) << rt::debugString(c.spec);
  }
  // A look-up column's type is the looked-up field's also when the code is missing.
  table::workAreas().area(szlaArea)->goTo(2);
  EXPECT_EQ(CADATGEN(Value::array({partner, Value(2), Value(3)}), &type), rt::dtoc(rt::Date()));
  EXPECT_EQ(type.asString(), "D");
  EXPECT_EQ(table::workAreas().current(), szlaArea);

  table::workAreas().area(szlaArea)->goTo(1);
  EXPECT_EQ(lookup::ADATGEN(Value::array({partner, Value(2), Value(2), Value(4)})).asString(), "Béta");
  EXPECT_EQ(lookup::ADATGEN(Value::array({partner, Value(2), Value(4), Value("99.9")})).asString(), " 3.0");
  EXPECT_EQ(lookup::ADATGEN(Value(3)).asNumber(), 12);
}

TEST_F(ColumnTextTest, DisplayFormats) {
  EXPECT_EQ(ADATFORM(Value(), Value::array({Value("Fej"), Value(30)})).asString(), "Fej");
  EXPECT_EQ(ADATFORM(Value(1234.5, 1), Value("9,999.99")).asString(), "1,234.50");
  const rt::Date d = rt::Date::fromYmd(2019, 5, 12);
  EXPECT_EQ(ADATFORM(Value(d), Value(3)).asDate(), d);
  EXPECT_EQ(ADATFORM(Value(d), Value("999")).asDate(), d);
  EXPECT_EQ(ADATFORM(Value("abcdef"), Value::array({Value(), Value(3)})).asString(), "abc");
  EXPECT_EQ(ADATFORM(Value(12), Value(3)).asNumber(), 12);
}

}  // namespace
}  // namespace vab::testing
