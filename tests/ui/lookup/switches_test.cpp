// The installation switches: marker files read once and kept, the warehouse code read each time.
#include "ui/lookup/switches.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::lookup::switches_test {

using rt::Value;

class Switches : public vab::testing::DataDirTest {
 protected:
  Switches() : DataDirTest("switches", "I", [](int) {}) {}
  void resetState() override { switches_detail::reset(); }
  void write(const std::string& name, const std::string& text) { std::ofstream(root_ + "/" + name, std::ios::binary) << text; }
  void remove(const std::string& name) { std::filesystem::remove(root_ + "/" + name); }
};

TEST_F(Switches, WarehouseCodeIsReadOnEveryCall) {
  EXPECT_EQ(TELEP_KOD(), 1);
  write("raktkod.txt", "3\r\n");
  EXPECT_EQ(TELEP_KOD(), 3);
  write("raktkod.txt", "");
  EXPECT_EQ(TELEP_KOD(), 0);
  EXPECT_EQ(rt::callFunction("TELEP_KOD").numberOr(-1), 0);
}

TEST_F(Switches, RetailSiteTakesOnlyAPositiveNumber) {
  for (const auto& [text, want] : std::vector<std::pair<std::string, double>>{{"0", 2}, {"-4", 2}, {"abc", 2}, {"5\r\n", 5}}) {
    switches_detail::reset();
    write("KKTELEP.TXT", text);
    EXPECT_EQ(KISKERTPH(), want) << text;
  }
  write("KKTELEP.TXT", "7");
  EXPECT_EQ(KISKERTPH(), 5);  // kept
}

TEST_F(Switches, SpecialValueIsFixedByTheFirstCall) {
  write("NKERSPEC.TXT", "7");
  EXPECT_EQ(SPECKISKER(Value(2)), 7);
  EXPECT_EQ(SPECKISKER(Value(9)), 7);
  switches_detail::reset();
  EXPECT_EQ(SPECKISKER(Value(9)), 1);
  EXPECT_EQ(SPECKISKER(Value(2)), 1);
  switches_detail::reset();
  write("NKERSPEC.TXT", "");
  EXPECT_EQ(SPECKISKER(Value(2)), 0);
}

TEST_F(Switches, VariantSwitchesFollowTheFirmName) {
  struct Case {
    const char* firm;
    bool marker;
    bool busut, kozp, kirend;
  } cases[] = {{"GOMŰ Kft.", true, true, true, false},
               {"GOMű Kft.", false, true, false, true},
               {"Az GOMŰ Kft.", true, false, false, false},
               {"Demo Kft.", false, false, false, false}};
  for (const auto& c : cases) {
    switches_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    c.marker ? write("GOMUT_KP.TXT", "") : remove("GOMUT_KP.TXT");
    EXPECT_EQ(BUSUT(), c.busut) << c.firm;
    EXPECT_EQ(BUSUTKOZP(), c.kozp) << c.firm;
    EXPECT_EQ(BUSUTKIREND(), c.kirend) << c.firm;
  }
}

TEST_F(Switches, ListOrderAndGoodsGroupsAreKeptForTheRun) {
  EXPECT_EQ(AGLSTSOR(), 2);
  EXPECT_FALSE(VANARUCSOP());
  write("ACIKKSOR.TXT", "");
  write("ARUCSOP.DBF", "");
  EXPECT_EQ(AGLSTSOR(), 2);
  EXPECT_FALSE(VANARUCSOP());
  switches_detail::reset();  // a new run
  EXPECT_EQ(AGLSTSOR(), 1);
  EXPECT_TRUE(VANARUCSOP());
}

}  // namespace vab::lookup::switches_test
