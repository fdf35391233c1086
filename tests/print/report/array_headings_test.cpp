// The array report's column layout and the typing of its text columns.
#include <gtest/gtest.h>

#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "print/report/array_headings.h"
#include "util/value_text.h"
#include "../print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;

Value heads(std::vector<std::string> items) {
  std::vector<Value> v;
  for (auto& s : items) v.push_back(Value(s));
  return Value::array(std::move(v));
}

Value rowsOf(std::vector<std::vector<Value>> rows) {
  std::vector<Value> out;
  for (auto& r : rows) out.push_back(Value::array(std::move(r)));
  return Value::array(std::move(out));
}

Value order(std::vector<int> cols) {
  std::vector<Value> v;
  for (int c : cols) v.push_back(Value(c));
  return Value::array(std::move(v));
}

size_t len(const std::string& s) { return rt::utf8Length(s); }

class ArrayHeadingsTest : public PrintTest {};

TEST_F(ArrayHeadingsTest, TwoPartHeadingGoesUnderItsColumnAndIntoTheSpreadsheetHeadings) {
  const auto h = report::arrayHeadings(heads({"Vevő-;kód", "Vevő neve"}), rowsOf({{Value("ABC"), Value("Kovács")}}), false,
                                       order({1, 2}), Value());
  EXPECT_EQ(h.line1, "Vevő- Vevő neve");
  EXPECT_EQ(h.line2, " kód ");  // centred to the width of "Vevő-"
  EXPECT_EQ(h.width, 15);
  EXPECT_EQ(h.colPos, (std::vector<int>{0, 6}));
  ASSERT_EQ(h.colHeads.asArray()->size(), 2u);
  EXPECT_EQ(h.colHeads.asArray()->at(1).asString(), "Vevő-\nkód");
  EXPECT_EQ(h.colHeads.asArray()->at(2).asString(), "Vevő neve");
  EXPECT_FALSE(h.abandoned);
}

TEST_F(ArrayHeadingsTest, NumbersEndUnderTheirHeadingWhicheverIsWider) {
  for (const auto& [heading, value] : std::vector<std::pair<std::string, double>>{{"Ft", 1234567}, {"Összesen", 12}}) {
    const Value v = Value(value, 0);
    const auto h = report::arrayHeadings(heads({"Név", heading}), rowsOf({{Value("Kiss"), v}}), false, order({1, 2}),
                                         Value());
    const size_t shown = len(DATATOSTR(v));
    const size_t headEnd = len(h.line1.substr(0, h.line1.find(heading))) + len(heading);
    EXPECT_EQ(static_cast<size_t>(h.colPos[1]) + shown, headEnd) << heading;
    EXPECT_EQ(h.width, static_cast<int>(len(h.line1)));
  }
}

TEST_F(ArrayHeadingsTest, ColumnOrderAndPicturesDecideWhatIsLaidOut) {
  // Printed columns 3 and 1; the picture of printed column 1 widens the number by one digit.
  const auto h = report::arrayHeadings(heads({"Név", "Kód", "Összeg"}),
                                       rowsOf({{Value("Kiss"), Value("K1"), Value(1234.5, 2)}}), false, order({3, 1}),
                                       Value::array({Value("999,999.99")}));
  EXPECT_EQ(h.line1.substr(0, h.line1.find("Név")), "     Összeg ");  // "9999,999.99" is 11 wide
  EXPECT_EQ(h.colPos, (std::vector<int>{0, 12}));
}

// AVDATJAV: each case a column of rows, the column asked, the headings; what comes back.
struct TypingCase {
  const char* name;
  std::vector<std::vector<Value>> rows;
  Value column;
  Value headings;
  bool converted;
  std::vector<Value> want;  // converted values of the examined column (column 1 unless told)
  int wantColumn = 1;
};

TEST_F(ArrayHeadingsTest, TextColumnsAreTypedOnlyWhenEveryValueFits) {
  const Value d = Value(rt::ctod("2019.07.01", "yyyy.mm.dd", 1950));
  const Value d2 = Value(rt::ctod("2019.08.15", "yyyy.mm.dd", 1950));
  const Value head = heads({"A", "B", "C"});
  const std::vector<TypingCase> cases = {
      {"a word among the first five dates",
       {{Value("2019.07.01")}, {Value("2019.08.15")}, {Value("2019.07.01")}, {Value("szó")}, {Value("2019.07.01")}},
       Value(), head, false, {}},
      {"five dates, then anything",
       {{Value("2019.07.01")}, {Value("2019.08.15")}, {Value("2019.07.01")}, {Value("2019.07.01")}, {Value("2019.07.01")},
        {Value("")}},
       Value(), head, true, {d, d2, d, d, d, Value(rt::Date{})}},
      {"thousands separators",
       {{Value("1,234.50")}, {Value("-7")}, {Value("")}},
       Value(), head, true, {Value(1234.5, 2), Value(-7, 0), Value(0, 0)}},
      {"a heading with the title separator", {{Value("1,234.50")}}, Value(), heads({"A" + rt::chr(255) + "B"}),
       false, {}},
      {"an empty column", {{Value("")}, {Value("")}}, Value(), head, true, {Value(0, 0), Value(0, 0)}},
      {"a number where a text was expected", {{Value("12")}, {Value(5)}}, Value(), head, false, {}},
  };
  for (const TypingCase& c : cases) {
    Value rows = rowsOf(c.rows);
    const Value before = rows;
    const Value result = report::AVDATJAV(rows, c.column, c.headings);
    if (!c.converted) {
      EXPECT_TRUE(result.isNil()) << c.name;
      EXPECT_EQ(rows.asArray(), before.asArray()) << c.name;
      continue;
    }
    ASSERT_TRUE(result.isArray()) << c.name;
    EXPECT_EQ(result.asArray(), before.asArray()) << c.name << ": the rows as they were come back";
    ASSERT_EQ(rows.asArray()->size(), c.want.size()) << c.name;
    for (size_t r = 0; r < c.want.size(); ++r) {
      const Value got = rows.asArray()->items[r].asArray()->items[static_cast<size_t>(c.wantColumn - 1)];
      EXPECT_EQ(got.type(), c.want[r].type()) << c.name << " row " << r + 1;
      if (got.isNumeric()) {
        EXPECT_DOUBLE_EQ(got.asNumber(), c.want[r].asNumber()) << c.name << " row " << r + 1;
      }
      if (got.isDate()) {
        EXPECT_EQ(DATATOSTR(got), DATATOSTR(c.want[r])) << c.name << " row " << r + 1;
      }
    }
    EXPECT_TRUE(before.asArray()->items[0].asArray()->items[0].isString()) << c.name;
  }
}

TEST_F(ArrayHeadingsTest, OnlyTheAskedColumnIsTyped) {
  Value rows = rowsOf({{Value("1"), Value("2"), Value("3")}, {Value("4"), Value("5"), Value("6")}});
  ASSERT_TRUE(report::AVDATJAV(rows, Value(3), heads({"A", "B", "C"})).isArray());
  const auto& first = rows.asArray()->items[0].asArray()->items;
  EXPECT_TRUE(first[0].isString());
  EXPECT_TRUE(first[1].isString());
  EXPECT_DOUBLE_EQ(first[2].asNumber(), 3);
}

}  // namespace
}  // namespace vab::test
