// The partner criteria of the lists take the user's column choice from "PARTNPRV.TXT": the file as
// the data path finds it, its columns in the file's order with their options beside them.
#include <fstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "master/partners/partner_criteria.h"
#include "platform/rt/literal.h"
#include "platform/rt/registry.h"

namespace vab::reports {
namespace {

using rt::Value;

class SelectionCallersTest : public vab::testing::MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("selcallers");
    openDataDir();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value("");
    });
  }
  void TearDown() override { closeDataDir(); }
  std::vector<int> fieldsOf(const partners::CriteriaPlan& p) {
    std::vector<int> out;
    for (const Value& v : p.fields.asArray()->items) out.push_back(v.isNumeric() ? v.asInt() : -1);
    return out;
  }
  std::vector<std::string> boxes;
};

TEST_F(SelectionCallersTest, PartnerCriteriaTakeTheStoredColumnChoice) {
  const Value partner = rt::publics::get("partner");
  ASSERT_TRUE(DBSELECT(partner));
  table::WorkArea* wa = table::workAreas().currentArea();
  const int name = wa->fieldPos("PNEV"), code = wa->fieldPos("PSZAM");
  const partners::CriteriaPlan all = partners::partnerCriteria(Value(), false);
  ASSERT_GT(all.fields.asArray()->size(), 3u);
  // The option of the name column, as the full plan has it.
  Value nameSpec;
  for (size_t i = 1; i <= all.fields.asArray()->size(); ++i)
    if (all.fields.asArray()->at(i).numberOr(0) == name) nameSpec = all.specs.asArray()->at(i);

  std::ofstream(data_ / "PARTNPRV.TXT", std::ios::binary) << "'PNEV','PSZAM'";
  ASSERT_TRUE(DBSELECT(partner));
  const partners::CriteriaPlan chosen = partners::partnerCriteria(Value(), false);
  const std::vector<int> got = fieldsOf(chosen);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], name);
  EXPECT_EQ(got[1], code);
  EXPECT_LT(got.size(), fieldsOf(all).size());
  ASSERT_EQ(chosen.specs.asArray()->size(), got.size());
  EXPECT_EQ(rt::literalText(chosen.specs.asArray()->at(1)), rt::literalText(nameSpec));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace vab::reports
