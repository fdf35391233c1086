// The 2008 threshold, the index order picked by the beginning of its key, and the menu table
// view with its headings, columns and colours.
#include "sales/helpers/order_select.h"

#include <gtest/gtest.h>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::sales::order_select_test {

using rt::Value;

class OrderSelect : public vab::testing::HelpersTest {};

TEST(OrderSelectDates, ThresholdOf2008) {
  struct Case {
    Value date;
    bool after;
  } cases[] = {{Value(rt::Date::fromYmd(2007, 12, 31)), false}, {Value(rt::Date::fromYmd(2008, 1, 1)), true},
               {Value(rt::Date::fromYmd(2025, 3, 10)), true},   {Value(rt::Date()), false},
               {Value(), false}};
  for (const auto& c : cases) EXPECT_EQ(EV2008(c.date), c.after);
  EXPECT_TRUE(rt::callFunction("EV2008", {Value(rt::Date::fromYmd(2008, 1, 2))}).logicalOr(false));
}

TEST_F(OrderSelect, OrderByTheBeginningOfItsKey) {
  const Value desc = makeTable("TETEL", "tetel", {{"TCIKK", 'C', 10, 0}, {"X", 'N', 3, 0}}, {"TCIKK+Str(X,3)", "TCIKK", "Str(X,3)"},
                               {{Value("A"), Value(1)}});
  ASSERT_TRUE(DBSELECT(desc, Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  struct Case {
    const char* key;
    bool found;
    int order;  // the order after the call
  } cases[] = {{"Str", true, 3}, {"TCIKK", true, 1}, {"XYZ", false, 1}, {"str", false, 1}, {"Str(X,3)", true, 3}, {"", true, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ORDBEALL(c.key), c.found) << c.key;
    EXPECT_EQ(w->order(), c.order) << c.key;
  }
  const Value bare = makeTable("CSUPASZ", "csupasz", {{"A", 'C', 2, 0}}, {}, {{Value("x")}});
  ASSERT_TRUE(DBSELECT(bare));
  EXPECT_FALSE(rt::callFunction("ORDBEALL", {Value("")}).logicalOr(true));
  EXPECT_EQ(table::workAreas().currentArea()->order(), 0);
}

TEST_F(OrderSelect, MenuTableViewIsReadOnlyWithItsOwnHeadings) {
  const Value desc = rt::callFunction("MENUDBF");
  table::createTable(root_ + "/MENUDBF.DBF", {{"MENUAZON", 'C', 10, 0}, {"MENUSZOVEG", 'C', 40, 0}, {"MENUPROC", 'C', 40, 0},
                                              {"MENURET", 'C', 10, 0}, {"MENUILL", 'N', 1, 0}, {"MENUSKIP", 'C', 20, 0},
                                              {"MENUHELP", 'C', 60, 0}});
  append(desc, {{Value("MENU"), Value("Feldolgozások")}, {Value("MENU1"), Value("Régi sor"), Value("Regi()"), Value(), Value(9)}});
  ASSERT_TRUE(DBSELECT(desc));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->unlockAll();
  w->commit();

  std::vector<std::string> seen;
  std::vector<Value> colours;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    const auto& heads = a[1].asArray()->at(3).asArray()->items;
    for (size_t i = 0; i < 5; ++i) seen.push_back(heads[i].stringOr(""));
    EXPECT_EQ(a[4].asArray()->size(), 3u);
    EXPECT_EQ(a[4].asArray()->at(3).numberOr(0), 5);
    EXPECT_EQ(a[2].asArray()->at(4).numberOr(0), 45);
    EXPECT_EQ(a[14].asArray()->size(), 3u);
    EXPECT_FALSE(a[14].asArray()->at(1).logicalOr(true));
    table::WorkArea* area = table::workAreas().currentArea();
    const Value rule = a[8].asArray()->at(1);
    for (area->goTop(); !area->eof(); area->skip()) {
      colours.push_back(rt::evalBlock(rule));
      EXPECT_TRUE(rt::evalBlock(a[12]).isNil());
    }
    return Value::array({});
  });
  MENUKARB();
  EXPECT_EQ(seen, (std::vector<std::string>{"Menükód", "Feldolgozás", "", "", "Illeték."}));
  ASSERT_EQ(colours.size(), 2u) << "the deleted row is listed";
  EXPECT_EQ(colours[0].asArray()->at(1).numberOr(0), 3);
  EXPECT_EQ(colours[1].asArray()->at(1).numberOr(0), 1);
  EXPECT_TRUE(rt::currentTask().settings.deleted) << "deleted rows hidden again";
  ASSERT_TRUE(DBSELECT(desc));
  table::workAreas().currentArea()->goTo(2);
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet(2).stringOr(""), std::string("Régi sor") + std::string(32, ' '));
  EXPECT_TRUE(rt::isEntryPoint("MENUKARB"));
}

}  // namespace vab::sales::order_select_test
