// Deleting a supply while lots are kept: the lot guard looks at every lot of the supply, so a
// lot drawn on under a later item keeps the supply, and a supply without lots may go.
#include <fstream>

#include "purchase/bhead/supply_header_fixture.h"
#include "master/master_fixture.h"

namespace vab::testing {
namespace {

class SupplyDeleteLots : public SupplyHeaderTest {
 protected:
  void SetUp() override {
    SupplyHeaderTest::SetUp();
    std::ofstream((data_ / "EGZAKTAR.TXT").string()) << "";
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    rt::callFunction("BSZFILES", {rt::Value(), rt::Value(10)});
    rt::publics::set("lEgzaktAr", true);
  }
  static void lot(int number, double source, int item, double used) {
    appendRecord("beszall", Row{{"BSZSORSZ", rt::Value(number)}, {"BSZRAKTAR", rt::Value(1)}, {"BSZCIKK", rt::Value("A1")},
                                {"BSZMENNY", rt::Value::number(5)}, {"BSZKMENNY", rt::Value::number(used)},
                                {"BSZBSZLA", rt::Value::number(source)}, {"BSZBSZTET", rt::Value(item)},
                                {"BSZDESIGN", rt::Value("20250303")}});
    table::workAreas().closeAll();
  }
};

TEST_F(SupplyDeleteLots, ALotDrawnOnUnderALaterItemKeepsTheSupply) {
  ASSERT_NE(rt::findFunction("BSZSTORNOOK"), nullptr);
  seedSupply(51);
  seedSupply(52);
  lot(1, 51, 2, 0);
  lot(2, 51, 3, 1);
  itemEntry = [](const rt::Value&, int) { return rt::Value(0); };
  EXPECT_FALSE(form(3, rt::Value::number(51)));
  EXPECT_TRUE(itemCalls.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Már történt felhasználás a szállítmányból,|nem törölhető !");

  // Without lots the deletion goes on to the items' confirmation.
  boxes.clear();
  EXPECT_FALSE(form(3, rt::Value::number(52)));
  EXPECT_EQ(itemCalls, (std::vector<std::pair<double, double>>{{52, 3}}));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
