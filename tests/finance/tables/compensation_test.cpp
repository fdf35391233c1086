// The start of a partner's compensation from the invoice selection.
#include "finance/tables/finmoney_fixture.h"
#include "platform/gui/testdriver.h"

namespace vab::testing {
namespace {

class FinMoneyCompensationTest : public FinMoneyTest {
 protected:
  void SetUp() override {
    FinMoneyTest::SetUp();
    // The selection's rows: field 6 the partner, field 16 the amount marked for the payment.
    table::createTable((data_ / "SELROWS.DBF").string(),
                       {{"SZAMLSZAM", 'C', 10, 0}, {"F2", 'C', 1, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0},
                        {"PARTNER", 'N', 4, 0}, {"F7", 'C', 1, 0}, {"F8", 'C', 1, 0}, {"F9", 'C', 1, 0}, {"F10", 'C', 1, 0},
                        {"F11", 'C', 1, 0}, {"F12", 'C', 1, 0}, {"F13", 'C', 1, 0}, {"F14", 'C', 1, 0}, {"F15", 'C', 1, 0},
                        {"FIZETENDO", 'N', 14, 2}});
    table::OpenSpec spec;
    spec.file = (data_ / "SELROWS.DBF").string();
    ASSERT_TRUE(table::workAreas().use(spec));
    rows = table::workAreas().currentArea();
    for (double amount : {0.0, 1500.0}) {
      ASSERT_TRUE(rows->append());
      rows->fieldPut(6, Value(42));
      rows->fieldPut(16, Value(amount, 2));
    }
    rows->unlockAll();
    rt::publics::set("aThread", Value::array());
  }
  table::WorkArea* rows = nullptr;
};

TEST_F(FinMoneyCompensationTest, WithoutTheCompensationTheUserIsToldSo) {
  rows->goTo(1);
  finance::KOMPINDIT(Value(42));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A kompenzálás"), std::string::npos);
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
}

TEST_F(FinMoneyCompensationTest, ItStartsInAThreadOfItsOwnUnlessTheRowCarriesAnAmount) {
  std::vector<double> started;
  rt::registerFunction("KompKeres", [&started](rt::Args a) { return started.push_back(a[1].numberOr(0)), Value(); }, 1, 1);
  // An amount on the current row stops it; amounts on other rows do not.
  rows->goTo(2);
  finance::KOMPINDIT(Value(42));
  EXPECT_EQ(boxes, (std::vector<std::string>{"|Kompenzálni nem lehet, ha van kijelölt összeg !"}));
  gui::test::pumpUntil([&] { return !started.empty(); }, 100);
  EXPECT_TRUE(started.empty());
  boxes.clear();
  rows->goTo(1);
  finance::KOMPINDIT(Value(42));
  ASSERT_TRUE(gui::test::pumpUntil([&] { return !started.empty(); }));
  EXPECT_EQ(started, std::vector<double>{42});
  EXPECT_TRUE(boxes.empty());
  // The block resolves the name when it runs.
  const Value block = finance::KOMPPROC(Value(7));
  rt::evalBlock(block);
  EXPECT_EQ(started.back(), 7);
}

}  // namespace
}  // namespace vab::testing
