// The footer totals the lists hand to their browse: a field, a look-up and a computed column
// summed over the listed rows (through a work table's record numbers or over the table itself),
// each row's value rounded to the fillér once before it is added; columns that are not shown
// get no footer; the rows stand where they stood. And the delivery-note view of a browsed row,
// which passes its fourth argument with the third left empty.
#include <gtest/gtest.h>

#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"

namespace vab::testing {
namespace {

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

class FooterTotals : public ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    seed("agtor", {{{"ASZAM", Value("A1")}, {"AAR1", Value::number(10.25, 2)}}, {{"ASZAM", Value("A2")}, {"AAR1", Value::number(3, 2)}}});
    seed("szlatet", {{{"SZAMLSZM", Value("S1")}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(1, 2)}},
                     {{"SZAMLSZM", Value("S1")}, {"CIKKSZAM", Value("A2")}, {"ELMENNY", Value::number(2.5, 2)}},
                     {{"SZAMLSZM", Value("S2")}, {"CIKKSZAM", Value("A1")}, {"ELMENNY", Value::number(1, 2)}}});
  }
  // Each footer {display column, value}.
  static std::vector<std::pair<int, double>> read(const Value& entries) {
    std::vector<std::pair<int, double>> out;
    for (const Value& e : entries.asArray()->items)
      out.emplace_back(static_cast<int>(e.asArray()->at(1).asInt()), rt::evalBlock(e.asArray()->at(2)).numberOr(-1));
    return out;
  }
};

TEST_F(FooterTotals, FieldLookUpAndComputedColumnsEachRowRoundedOnce) {
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::WorkArea* lines = table::workAreas().currentArea();
  const int area = lines->number();
  const Value quantity(4);
  const Value price = arr({rt::publics::get("agtor"), Value(3), Value(7)});
  // 1.005 a row: the shown 1.01 three times is 3.03, where the rounded sum would be 3.02.
  const Value third = arr({Value("Harmad"), lookup::common::block([] { return Value::number(1.005, 3); }, "{||1.005}"), Value("N")});
  const Value hidden = arr({Value("Rejtett"), lookup::common::block([] { return Value::number(7, 0); }, "{||7}"), Value("N")});
  const Value columns = arr({Value(1), quantity, price, third});

  lines->goTo(2);
  const Value entries = doclists::footerTotals(columns, arr({quantity, price, third, hidden}), Value(area));
  EXPECT_EQ(read(entries), (std::vector<std::pair<int, double>>{{2, 4.5}, {3, 23.5}, {4, 3.03}}));
  EXPECT_EQ(lines->recNo(), 2u);

  // Through a work table of the listed rows (records 1 and 3).
  const std::filesystem::path work = work_ / "WDFOOT.DBF";
  table::createTable(work.string(), {{"REKSZAM", 'N', 10, 0}});
  table::OpenSpec spec;
  spec.file = work.string();
  spec.alias = "WDFOOT";
  ASSERT_TRUE(table::workAreas().use(spec));
  table::WorkArea* w = table::workAreas().currentArea();
  for (int rec : {1, 3}) {
    w->append();
    w->fieldPut(1, Value(rec));
  }
  const int workArea = w->number();
  table::workAreas().select(area);
  lines->goTo(2);
  const Value listed = doclists::footerTotals(columns, arr({quantity, price}), Value(workArea));
  EXPECT_EQ(read(listed), (std::vector<std::pair<int, double>>{{2, 2}, {3, 20.5}}));
  EXPECT_EQ(lines->recNo(), 2u);
  table::workAreas().close(workArea);
}

TEST_F(FooterTotals, DeliveryNoteViewPassesItsFourthArgument) {
  std::vector<Value> got;
  rt::registerFunction("SZAMLAKARB", [&](rt::Args a) {
    got.clear();
    for (size_t i = 1; i <= a.count(); ++i) got.push_back(a[i]);
    return Value();
  }, 0, 4);
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  const Value view = doclists::viewAction("SZAMLAKARB", 1, Value(), Value(true), "A szállítólevél megtekintése");
  rt::evalBlock(view);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(rt::rtrim(got[0].stringOr("")), "S1");
  EXPECT_EQ(got[1].numberOr(0), 4);
  EXPECT_TRUE(got[2].isNil());
  EXPECT_TRUE(got[3].logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
