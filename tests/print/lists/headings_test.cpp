// The criteria and sort headings of a list in the three languages.
#include "print/lists/headings.h"

#include "lists_test_support.h"
#include "platform/rt/memvar.h"
#include "util/util_test_support.h"

namespace vab::test {
namespace {

using rt::Date;
using rt::Value;

const std::string nb = "\u00A0";

class HeadingsTest : public testing::UtilTest {
 protected:
  void lang(int n) { rt::publics::set("R_Nyelv", Value(n)); }
  // Field titles in element 2: Kelte, Vevő, Fizetés, Összeg, Megjegyzés.
  Value table() const {
    return arr({arr({"SZLAFEJ", "Számlák", false}), arr({"Kelte", "Vevő", "Fizetés", "Összeg", "Megjegyzés"}), Value::array()});
  }
};

TEST_F(HeadingsTest, RangesMarksAndEmptyValuesInEachLanguage) {
  const Value from(Date::fromYmd(2019, 1, 1)), to(Date::fromYmd(2019, 1, 31)), none{Date()};
  struct Case {
    int lang;
    Value row;
    std::string text;
  } cases[] = {
      {1, arr({from, to}), "2019.01.01 - 2019.01.31"},
      {2, arr({from, to}), "2019.01.01 - 2019.01.31"},
      {1, arr({none, to}), "2019.01.31-ig"},
      {2, arr({none, to}), " bis 2019.01.31"},
      {3, arr({none, to}), " to 2019.01.31"},
      {1, arr({from, from}), "2019.01.01 - 2019.01.01"},
      {1, arr({"KP  ", "KP  ", Value(), "!"}), "Nem KP"},
      {2, arr({"KP  ", "KP  ", Value(), "!"}), "Nicht KP"},
      {1, arr({"    ", "    ", Value(), true}), "üres"},
      {3, arr({"    ", "    ", Value(), true}), "Empty"},
      {1, arr({"    ", "    ", Value(), "!"}), "Nem üres"},
      {1, arr({"    ", "    "}), ""},
  };
  for (const Case& c : cases) {
    lang(c.lang);
    EXPECT_EQ(GLCONV(c.row), c.text) << c.lang << " " << rt::debugString(c.row);
  }
}

TEST_F(HeadingsTest, NumbersWithAPictureLoseOnlyTheirLeadingBlanks) {
  EXPECT_EQ(GLCONV(arr({Value(1000.5, 2), Value(2000, 2)}), Value("9999999.99")), "1000.50 - 2000.00");
  EXPECT_EQ(GLCONV(arr({Value(0), Value(12)})), "12-ig");
}

TEST_F(HeadingsTest, CriteriaHeadingJoinsTitlesAndAlternatives) {
  lang(1);
  const Value specs = arr({1, 2, 3, 4});
  const Value hidden = arr({false, "B1", "B1"});
  const Value controls = arr({arr({true}), Value(), hidden, Value()});
  // A one-value criterion's field writes element 1 only; element 2 keeps its blanks.
  const Value alts = arr({arr({"A ", "  "}), arr({"A ", "  "}), arr({"B ", "  "}), arr({"  ", "  "})});
  const Value rows = arr({arr({Value(Date::fromYmd(2019, 1, 1)), Value(Date())}), arr({"A ", "  ", Value(), alts}),
                          arr({"B1", "B1"}), arr({Value(0), Value(0)})});
  EXPECT_EQ(GLEVFELT(table(), specs, controls, rows), nb + "Kelte : 2019.01.01" + nb + "Vevő : A vagy B" + nb + "Fizetés : B1 - B1");
  // The alternatives equal to the row are gone from the row as well; the empty one stays.
  EXPECT_EQ(len(at(at(rows, 2), 4)), 2u);
  // Hidden criteria left out on request.
  EXPECT_EQ(GLEVFELT(table(), specs, controls, rows, Value(true)), nb + "Kelte : 2019.01.01" + nb + "Vevő : A vagy B");
  // An empty main value with two alternatives.
  const Value rows2 = arr({arr({Value(Date()), Value(Date())}), arr({"  ", "  ", Value(), arr({arr({"B ", "  "}), arr({"C ", "  "})})}),
                           arr({"  ", "  "}), arr({Value(0), Value(0)})});
  EXPECT_EQ(GLEVFELT(table(), specs, controls, rows2), nb + "Vevő : B vagy C");
  lang(3);
  EXPECT_EQ(GLEVFELT(table(), specs, controls, rows2), nb + "Vevő : B or C");
  EXPECT_EQ(GLEVFELT(table(), specs, controls, Value::array()), "");
  // German: an upper value alone keeps its blank after the colon.
  lang(2);
  const Value rows3 = arr({arr({Value(Date()), Value(Date::fromYmd(2019, 1, 31))}), arr({"  ", "  "}), arr({"  ", "  "}), arr({0, 0})});
  EXPECT_EQ(GLEVFELT(table(), specs, controls, rows3), nb + "Kelte :  bis 2019.01.31");
}

TEST_F(HeadingsTest, SortHeading) {
  const Value specs = arr({1, 2, 3, 4, 5});
  lang(1);
  EXPECT_EQ(GLEVSORT(table(), specs, arr({" 2", " 0", "5"})), nb + "Rendezettség : Vevő, Megjegyzés");
  lang(2);
  EXPECT_EQ(GLEVSORT(table(), specs, arr({"3", "  ", "  "})), " Reihenfolge : Fizetés");
  lang(3);
  EXPECT_EQ(GLEVSORT(table(), specs, arr({Value(4), Value(9), Value(-1)})), "Order by : Összeg");
  EXPECT_EQ(GLEVSORT(table(), specs, Value::array()), "");
  EXPECT_EQ(GLEVSORT(table(), specs, Value("1")), "");
}

}  // namespace
}  // namespace vab::test
