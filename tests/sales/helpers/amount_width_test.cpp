// An amount fitted to its print column, and the discount of a line as a percentage text.
#include "sales/helpers/amount_width.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/utf8.h"

namespace vab::sales::amount_width_test {

using rt::Value;

TEST(AmountWidth, FitsTheColumn) {
  const Value no;
  const struct {
    const char* amount;
    int width;
    Value force, local;
    const char* fitted;  // before the padding
  } cases[] = {
      {"1,234.50", 12, no, Value(true), "1.234,50"},        // fits: no zero dropped
      {"1,234.00", 12, Value(true), Value(true), "1.234,-"},
      {"120.00", 10, Value(true), no, "120"},                // the zeros before the point stay
      {"12345.60000", 10, no, no, "12345.60"},               // stops two below the width
      {"12345.60000", 10, Value(true), no, "12345.6"},
      {"1,234", 10, Value(true), Value(true), "1.234,-"},    // no point: nothing is cut
      {"   999,999,999.00", 12, no, no, "999,999,999"},      // too wide: the point goes too
      {"12.50 ", 3, Value(true), no, "12."},                 // a trailing blank stops the cut
      {"1234567890123.45", 10, no, no, "1234567890"},        // still too wide: the first characters
      {"0.00", 6, Value("x"), Value(1), "0,-"},
  };
  for (const auto& c : cases) {
    const std::string out = SZAMLENELL(Value(c.amount), Value(c.width), c.force, c.local);
    const std::string want = std::string(static_cast<size_t>(std::max<int>(0, c.width - static_cast<int>(std::string(c.fitted).size()))), ' ') + c.fitted;
    EXPECT_EQ(out, want) << c.amount << " / " << c.width;
    EXPECT_EQ(rt::utf8Length(out), static_cast<size_t>(c.width)) << c.amount;
  }
  EXPECT_EQ(rt::callFunction("SZAMLENELL", {Value("2,000.00"), Value(10), Value(), Value(true)}).stringOr(""), "  2.000,00");
}

class DiscountText : public vab::testing::HelpersTest {};

TEST_F(DiscountText, ThreeCharactersGetABlankBeforeTheSign) {
  makeTable("SZLATET", "szlatet", {{"ARENGEDM", 'N', 3, 0}}, {}, {{Value(10)}, {Value(5)}});
  makeTable("RENDTET", "rendtet", {{"ARENGEDM", 'N', 5, 1}}, {}, {{Value::number(12.5)}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(0)));
  table::WorkArea& w = *table::workAreas().currentArea();
  w.goTo(1);
  EXPECT_EQ(ARENGSTR(), " 10 %");
  w.goTo(2);
  EXPECT_EQ(ARENGSTR(), "  5 %");
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_EQ(rt::callFunction("ARENGSTR").stringOr(""), " 12.5%");
}

}  // namespace vab::sales::amount_width_test
