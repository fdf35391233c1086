// The partner table's tax-number field positions for tables of every age, found once and kept.
#include "finance/vat/partner_tax_fields.h"

#include <gtest/gtest.h>

#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::finance::vat {
namespace {

using rt::Value;

class PartTaxFieldsTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    detail::resetPartnerTaxFields();
  }
  void TearDown() override {
    detail::resetPartnerTaxFields();
    HelpersTest::TearDown();
  }
};

TEST_F(PartTaxFieldsTest, PositionsFollowTheTableThatIsThere) {
  struct Case {
    const char* what;
    std::vector<table::FieldDef> fields;
    bool rows;
    int tax, eu, group, width;
  };
  const Case cases[] = {
      {"both numbers, PADO after PADOSZAM",
       {{"PKOD", 'N', 6, 0}, {"PNEV", 'C', 20, 0}, {"PADOSZAM", 'C', 13, 0}, {"PADO", 'C', 13, 0}, {"PEUADO", 'C', 14, 0},
        {"PCSOPADO", 'C', 13, 0}},
       true, 4, 5, 6, 6},
      {"an old table", {{"PKOD", 'C', 8, 0}, {"PNEV", 'C', 20, 0}, {"PADOSZAM", 'C', 13, 0}}, true, 3, 0, 0, 8},
      {"no tax number at all, no records", {{"PKOD", 'N', 5, 0}, {"PNEV", 'C', 20, 0}}, false, 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    detail::resetPartnerTaxFields();
    std::vector<std::vector<Value>> rows;
    if (c.rows) rows.push_back({c.fields[0].type == 'N' ? Value(7) : Value("P7")});
    makeTable("PARTNER", "partner", c.fields, {"PKOD"}, rows);
    int width = -1, group = -1;
    EXPECT_EQ(PARTADOPOS(&width, false, &group), c.tax) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(group, c.group) << c.what;
    EXPECT_EQ(PARTADOPOS(nullptr, true), c.eu) << c.what;
    table::workAreas().closeAll();
  }
}

TEST_F(PartTaxFieldsTest, KeptForTheRunAndTheCallerUntouched) {
  makeTable("PARTNER", "partner", {{"PKOD", 'N', 6, 0}, {"PNEV", 'C', 20, 0}, {"PADO", 'C', 13, 0}, {"PCSOPADO", 'C', 13, 0}},
            {"PKOD", "PNEV"}, {{Value(2), Value("B")}, {Value(1), Value("A")}, {Value(3), Value("C")}});
  // The caller stands in the partner table itself, on its second record, in its second order.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(2);
  const int area = w->number();
  EXPECT_EQ(PARTADOPOS(), 3);
  EXPECT_EQ(table::workAreas().current(), area);
  EXPECT_EQ(w->recNo(), 2u);
  EXPECT_EQ(w->order(), 2);
  table::workAreas().closeAll();
  // The second call opens nothing and hands back the kept values through both outputs.
  Value width, group;
  std::vector<Value> args{width, Value(), group};
  const Value pos = rt::callFunction("PARTADOPOS", rt::Args(std::span<Value>(args)));
  EXPECT_EQ(pos.numberOr(-1), 3);
  EXPECT_EQ(args[0].numberOr(-1), 6);
  EXPECT_EQ(args[2].numberOr(-1), 4);
  EXPECT_EQ(rt::callFunction("PARTADOPOS", {Value(), Value(true)}).numberOr(-1), 0);
  EXPECT_EQ(table::workAreas().areaOf("PARTNER"), 0);
}

}  // namespace
}  // namespace vab::finance::vat
