// Document-number helpers: the year a number belongs to, the entry picture, a field as text and
// the tariff number that documents print from 1999 on.
#include "sales/helpers/document_numbers.h"

#include <gtest/gtest.h>

#include "docstore/numbers.h"
#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "util/value_text.h"

namespace vab::sales::document_numbers_test {

using rt::Value;

TEST(DocumentNumber, SameByValueOrByTextWithoutTrailingBlanks) {
  struct Case {
    Value a, b;
    bool want;
  } cases[] = {{Value(20250001), Value::number(20250001.0), true}, {Value("25000012  "), Value("25000012"), true},
               {Value(" 25000012"), Value("25000012"), false}, {Value(25000012), Value("25000012"), false},
               {Value("2500001"), Value("25000012"), false},  {Value(), Value(), false}};
  for (const Case& c : cases) EXPECT_EQ(docstore::sameDocumentNumber(c.a, c.b), c.want) << DATATOSTR(c.a) << " / " << DATATOSTR(c.b);
}

TEST(DocumentYear, IsReadFromTheNumberUnlessItBeginsWithTheYear) {
  struct Case {
    int year;
    const char* number;
    int want;
  } cases[] = {{2019, "2019100005", 2019}, {2019, "2018100005", 2018}, {1999, "99100005", 1999},
               {2000, "99100005", 1999},   {1999, "98100005", 1998},   {2001, "01100004", 2001},
               {2002, "01100004", 2001},   {2019, "19100005", 2019},   {2020, "19100005", 2019},
               {2005, " 5100001", 2005},   {2019, "19100005  ", 2019}};
  for (const auto& c : cases) EXPECT_EQ(EVELL(c.year, c.number), c.want) << c.year << " " << c.number;
}

class DocumentNumbers : public vab::testing::HelpersTest {};

TEST_F(DocumentNumbers, PictureFollowsTheYearWidth) {
  EXPECT_EQ(SZLA_PIC(), "99999999");
  rt::publics::set("lEv2000", Value(true));
  EXPECT_EQ(rt::callFunction("SZLA_PIC").stringOr(""), "9999999999");
}

TEST_F(DocumentNumbers, FieldAsTextAtItsWidth) {
  makeTable("SZLAFEJ", "szlafej", {{"SZSZAM", 'N', 8, 0}, {"SZNEV", 'C', 6, 0}}, {"SZSZAM"},
            {{Value(19100005), Value("Ab")}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  EXPECT_EQ(CAZON(Value(1)), "19100005");
  EXPECT_EQ(CAZON(Value(2)), "Ab    ");
}

TEST_F(DocumentNumbers, TariffNumberOnlyFrom1999) {
  int asked = 0;
  rt::registerFunction("AGKIF", [&](rt::Args a) {
    ++asked;
    return Value("VTSZ" + std::to_string(a[1].asInt()));
  });
  EXPECT_EQ(SZTVTSZ(Value()).stringOr("?"), "");  // no look-up at all: no header table exists
  EXPECT_EQ(FORGVTSZ(Value(0)).stringOr("?"), "");
  EXPECT_EQ(asked, 0);

  makeTable("SZLAFEJ", "szlafej", {{"SZSZAM", 'C', 8, 0}, {"SZTELJ", 'D', 8, 0}}, {"SZSZAM"},
            {{Value("98000001"), date(1998, 12, 31)}, {Value("99000001"), date(1999, 1, 1)}});
  const Value lines = makeTable("SZLATET", "szlatet", {{"SZSZAM", 'C', 8, 0}, {"CIKK", 'C', 5, 0}}, {},
                                {{Value("98000001"), Value("A")}, {Value("99000001"), Value("A")}});
  ASSERT_TRUE(DBSELECT(lines, Value(false), Value(0)));
  table::WorkArea& line = *table::workAreas().currentArea();
  line.goTo(1);
  EXPECT_EQ(rt::callFunction("SZTVTSZ", {Value(7)}).stringOr("?"), "");
  line.goTo(2);
  EXPECT_EQ(rt::callFunction("SZTVTSZ", {Value(7)}).stringOr("?"), "VTSZ7");

  const Value moves = makeTable("FORG", "forg", {{"FSZAM", 'N', 6, 0}, {"FA", 'C', 1, 0}, {"FB", 'C', 1, 0},
                                                 {"FC", 'C', 1, 0}, {"FDATUM", 'D', 8, 0}},
                                {}, {{Value(1), Value(), Value(), Value(), date(1998, 12, 31)},
                                     {Value(2), Value(), Value(), Value(), date(1999, 1, 1)}});
  ASSERT_TRUE(DBSELECT(moves, Value(false), Value(0)));
  table::WorkArea& move = *table::workAreas().currentArea();
  move.goTo(1);
  EXPECT_EQ(FORGVTSZ(Value(9)).stringOr("?"), "");
  move.goTo(2);
  EXPECT_EQ(FORGVTSZ(Value(9)).stringOr("?"), "VTSZ9");
}

}  // namespace vab::sales::document_numbers_test
