// The account picker over the chart of accounts, with a stand-in for the code picker that
// records what it was given.
#include "master/partners/account_picker.h"

#include <gtest/gtest.h>

#include "master/partners/partner_fixture.h"
#include "platform/table/table.h"

namespace vab::testing {
namespace {

class AccountPicker : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    rt::publics::set("bLevelSzin", Value::array({Value("{|x|if(aArray[n,nTo],{5,6},{3,4})}")}));
    seed("foksz", std::vector<FieldValues>{{{"FOKSZAM", Value("3")}, {"FOKNEV", Value("Készletek")}},
                                           {{"FOKSZAM", Value("311")}, {"FOKNEV", Value("Vevők")}}});
    rt::registerFunction("KODKERES", [this](rt::Args a) {
      got.clear();
      for (size_t i = 1; i <= a.count(); ++i) got.push_back(a[i]);
      const table::WorkArea* w = table::workAreas().currentArea();
      selectedAlias = w ? w->alias() : "";
      selectedOrder = w ? w->order() : -1;
      return Value::array({Value("311      ")});
    }, 0, 14);
  }
  std::vector<Value> got;
  std::string selectedAlias;
  int selectedOrder = -1;
};

std::vector<double> numbers(const Value& v) {
  std::vector<double> r;
  for (const auto& x : v.asArray()->items) r.push_back(x.isLogical() ? (x.logicalOr(false) ? -1 : -2) : x.numberOr(0));
  return r;
}

TEST_F(AccountPicker, HandsTheChartToThePickerLaidOutByLevel) {
  const Value foksz = rt::publics::get("foksz");
  const Value titles = TableDesc(foksz).array().at(2);
  struct Case {
    Value textField, start;
    double shownText;
    std::string startGiven;
  } cases[] = {{Value(), Value(), 2, "<nil>"}, {Value(5), Value("311"), 5, "311"}, {Value(2), Value(""), 2, ""}};
  for (const auto& c : cases) {
    table::workAreas().closeAll();
    const Value r = partners::OSZTEDIT(foksz, Value(false), c.textField, c.start);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(r.asArray()->at(1).stringOr(""), "311      ");  // the picker's answer unchanged
    EXPECT_EQ(numbers(got[0]), (std::vector<double>{3, 2, 24, 50, 0, -1, 1, 1}));
    EXPECT_EQ(got[1].stringOr(""), TableDesc(foksz).title());
    EXPECT_EQ(numbers(got[2]), (std::vector<double>{1, c.shownText, 3, -1}));
    EXPECT_EQ(got[3].stringOr("?"), "");
    // The headings stay the titles of fields 1 and 2 whichever field gives the text.
    EXPECT_EQ(got[4].asArray()->at(1).stringOr("?"), titles.asArray()->at(1).stringOr("!"));
    EXPECT_EQ(got[4].asArray()->at(2).stringOr("?"), titles.asArray()->at(2).stringOr("!"));
    EXPECT_EQ(got[5].numberOr(0), 1);
    EXPECT_EQ(got[6].numberOr(0), c.shownText);
    EXPECT_TRUE(got[7].isArray() && got[7].asArray() == rt::publics::get("bLevelSzin").asArray()) << "bLevelSzin";
    for (size_t i = 8; i <= 12; ++i) EXPECT_TRUE(got[i].isNil()) << i + 1;
    EXPECT_EQ(got[13].isNil() ? "<nil>" : got[13].stringOr("?"), c.startGiven);
    EXPECT_EQ(selectedAlias, "FOKSZ");
    EXPECT_EQ(selectedOrder, 1);
  }
}

TEST_F(AccountPicker, ByNameAsTheAccountFieldCheckCallsIt) {
  const Value r = rt::callFunction("OSZTEDIT", {rt::publics::get("foksz"), Value(), Value(2), Value("31")});
  EXPECT_EQ(got.size(), 14u);
  EXPECT_EQ(got[13].stringOr(""), "31");
  EXPECT_TRUE(r.isArray());
}

}  // namespace
}  // namespace vab::testing
