// The partner browse reaches the messenger call and the column choice by name: F12 calls the
// current partner's messenger address when the desktop has a "skype:" handler, and
// "PARTNPRL.TXT" chooses the browse's columns.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "master/partners/partner_browse.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::reports {
namespace {

using rt::Value;
using vab::testing::ix;
using vab::testing::openSpec;
constexpr int kF12 = -41;

class PartnerBrowseRoadTest : public vab::testing::DataDirTest {
 protected:
  PartnerBrowseRoadTest() : DataDirTest("c88road", "I", [](int) {}) {}
  void SetUp() override {
    DataDirTest::SetUp();
    std::vector<table::FieldDef> f{{"PKOD", 'C', 6, 0}, {"PNEV", 'C', 30, 0}, {"PRNEV", 'C', 20, 0}, {"PSKYPE", 'C', 20, 0}};
    table::createTable(root_ + "/PARTNER.DBF", f);
    std::vector<Value> heads;
    for (size_t i = 1; i <= f.size(); ++i) heads.push_back(Value("H" + std::to_string(i)));
    rt::publics::set("partner", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}, Value::array(heads),
                                               Value::array(heads), {ix("PARTNER1", "PKOD"), ix("PARTNER2", "UPPER(PNEV)")}));
    rt::publics::set("PartLstSp", Value::array({Value(1), Value(2), Value(3)}));
    const int a = table::workAreas().use(openSpec(root_ + "/PARTNER.DBF", "FILL"));
    auto* wa = table::workAreas().area(a);
    wa->append();
    wa->fieldPut(1, Value("A"));
    wa->fieldPut(2, Value("Alfa"));
    wa->fieldPut(4, Value(" alfa.kft "));
    wa->commit();
    table::workAreas().close(a);
    rt::registerFunction("SKYPEVAN", [](rt::Args) { return Value(true); }, 0, 0);
    rt::registerFunction("SKYPEKULD", [this](rt::Args a) {
      calls.push_back(a[2].stringOr(""));
      return Value();
    }, 0, 2);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      columns.clear();
      if (a[4].isArray())
        for (const Value& c : a[4].asArray()->items) columns.push_back(c.isNumeric() ? c.asInt() : -1);
      const Value f12 = rt::callFunction("SETKEY_R", {Value(kF12)});
      if (f12.isBlock()) f12.asBlock()->call({});
      return Value::array();
    }, 0, 19);
  }
  std::vector<std::string> calls;
  std::vector<int> columns;
};

TEST_F(PartnerBrowseRoadTest, MessengerKeyAndStoredColumns) {
  partners::PARTLST();
  EXPECT_EQ(calls, (std::vector<std::string>{"alfa.kft"}));
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 3}));
  calls.clear();
  std::ofstream(root_ + "/PARTNPRL.TXT") << "'PNEV','PKOD'";
  partners::PARTLST();
  EXPECT_EQ(columns, (std::vector<int>{2, 1}));
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace vab::reports
