// The partner criteria of the lists take the user's column choice from "PARTNPRV.TXT": the file as
// the data path finds it, its columns in the file's order with their options beside them.
#include <fstream>
#include <string>
#include <vector>

#include "master/master_fixture.h"
#include "master/partners/partner_criteria.h"
#include "master/partners/partner_form.h"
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

// The partner form's field set: the e-mail field is checked by MAILCIMELL, and "PARTNPAR.TXT"
// chooses the fields through ROGZFLDSEL.
TEST_F(SelectionCallersTest, PartnerFormChecksTheMailAndTakesTheStoredFields) {
  const Value partner = rt::publics::get("partner");
  ASSERT_TRUE(DBSELECT(partner));
  table::WorkArea* wa = table::workAreas().currentArea();
  const int mail = wa->fieldPos("PMAIL");
  ASSERT_GT(mail, 0);
  auto assemble = [&] {
    partners::FieldSet s;
    s.desc = partner;
    s.fields = Value::array({});
    partners::assembleFieldSet(s);
    return s.fields;
  };
  Value typed;
  rt::registerFunction("GETVAR", [&](rt::Args) { return typed; }, 0, 1);
  Value mailSpec;
  const Value all = assemble();
  for (const Value& e : all.asArray()->items)
    if (e.isArray() && e.asArray()->at(1).numberOr(0) == mail) mailSpec = e;
  ASSERT_TRUE(mailSpec.isArray());
  ASSERT_GE(mailSpec.asArray()->size(), 3u);
  const Value valid = mailSpec.asArray()->at(3);
  ASSERT_TRUE(valid.isBlock());
  typed = Value("kovács@pelda.hu");
  EXPECT_FALSE(valid.asBlock()->call({}).logicalOr(true));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Hibás email cím !|Ékezetes karakter nem lehet benne !"}));
  typed = Value(" kovacs@pelda.hu ");
  EXPECT_TRUE(valid.asBlock()->call({}).logicalOr(false));

  boxes.clear();
  std::ofstream(data_ / "PARTNPAR.TXT", std::ios::binary) << "'PMAIL','PMAIL'";
  ASSERT_TRUE(DBSELECT(partner));
  const Value chosen = assemble();
  ASSERT_EQ(chosen.asArray()->size(), 2u);
  EXPECT_EQ(chosen.asArray()->at(1).asArray()->at(1).numberOr(0), mail);
  EXPECT_EQ(chosen.asArray()->at(2).asArray()->at(1).numberOr(0), mail);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::reports
