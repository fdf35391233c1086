// The stopped units of a save finished from one listing of the data directory: each kind asked
// for is finished, one not asked for stays, and a journal that a finishing leaves on the way is
// still found in the same call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers_fixture.h"
#include "docstore/write_unit.h"

namespace vab::sales::stopped_units_test {

using rt::Value;

class StoppedUnits : public vab::testing::HelpersTest {
 protected:
  // A change whose writes were given up: its journal stays for a repair, its lock gone.
  static void leaveChange(const std::string& kind, const std::string& table) {
    docstore::ChangeUnit u;
    u.kind = kind;
    u.headerTable = table;
    u.lineTable = table;
    u.number = Value(1);
    u.before = Value::array();
    ASSERT_TRUE(docstore::changeUnitBegin(u));
    EXPECT_FALSE(docstore::changeUnitWrite(u, [] { return false; }));
  }
};

TEST_F(StoppedUnits, EachKindAskedForIsFinishedFromOneCall) {
  static std::vector<std::string> repaired;
  repaired.clear();
  // The repair of the first kind leaves a change of the second kind, as a repair that rewrites
  // stocks may; the third kind is not asked for.
  docstore::registerChangeUnitRepair("SUTFIRST", [](const docstore::ChangeUnit&) {
    repaired.push_back("first");
    leaveChange("SUTSECOND", "sutb");
    return true;
  });
  docstore::registerChangeUnitRepair("SUTSECOND", [](const docstore::ChangeUnit&) {
    repaired.push_back("second");
    return true;
  });
  docstore::registerChangeUnitRepair("SUTOTHER", [](const docstore::ChangeUnit&) {
    repaired.push_back("other");
    return true;
  });
  leaveChange("SUTFIRST", "suta");
  leaveChange("SUTOTHER", "sutc");
  ASSERT_EQ(docstore::write_unit_detail::changeJournalCount(), 2);

  EXPECT_EQ(docstore::stoppedUnitsFinish("SUTNONE", {"SUTFIRST", "SUTSECOND"}), 2);
  EXPECT_EQ(repaired, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 1);  // the one not asked for

  // Nothing stopped: nothing repaired, and the one not asked for stays until asked for.
  repaired.clear();
  EXPECT_EQ(docstore::stoppedUnitsFinish("SUTNONE", {"SUTFIRST", "SUTSECOND"}), 0);
  EXPECT_TRUE(repaired.empty());
  EXPECT_EQ(docstore::stoppedUnitsFinish("SUTNONE", {"SUTOTHER"}), 1);
  EXPECT_EQ(docstore::write_unit_detail::changeJournalCount(), 0);
}

}  // namespace vab::sales::stopped_units_test
