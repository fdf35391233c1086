// The finance helpers' installation switches: the firm name's beginning, marker files on the data
// path list, answers kept for the run, and the program file's name.
#include "finance/tables/switches.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/data_dir_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"
#include "util/environment.h"

namespace vab::finance {
namespace {

using rt::Value;

class FincatSwitches : public vab::testing::DataDirTest {
 protected:
  FincatSwitches() : DataDirTest("fincat_switches", "I", [](int) {}) {}
  void resetState() override { sales::variants_detail::reset(); }
  void TearDown() override {
    setProgramFileName(program_);
    DataDirTest::TearDown();
  }
  void firm(const char* name) {
    sales::variants_detail::reset();
    rt::publics::set("FelhNev", Value(name));
  }
  void write(const std::string& name) { std::ofstream(root_ + "/" + name) << "x"; }
  // Asked by name, as compiled texts and the other modules ask.
  static bool on(const char* name) { return rt::callFunction(name).logicalOr(false); }
  std::string program_ = programFileName();
};

TEST_F(FincatSwitches, FirmNameBeginsWithTheCode) {
  struct Case {
    const char* firm;
    std::vector<const char*> onSwitches, offSwitches;
  } cases[] = {
      {"SULAVA KFT.", {"LSULAVA"}, {"LKIGI", "FUNKCIO", "PASIMIZ", "DEMIGU"}},
      {"A SULAVA", {}, {"LSULAVA"}},
      {"SULAV", {}, {"LSULAVA"}},
      {"KIGI BT.", {"LKIGI"}, {"LSULAVA"}},
      {"MEDUMEZ", {"MEDUMEZ"}, {}},
      {"KAVADAZOTI KFT.", {"KAVADAZOTI"}, {}},
      {"KAVADAZOT", {}, {"KAVADAZOTI"}},
      {"TOGAGE KFT.", {"KELLMENTESAFA"}, {"PAGEVKFT"}},
      {"PA-GEV BT.", {"PAGEVKFT", "PDFSZLAKELL"}, {"KELLMENTESAFA"}},
      {"PAGEV BT.", {}, {"PAGEVKFT", "PDFSZLAKELL"}},
      {"DEMIGU KFT.", {"DEMIGU"}, {"VOZOVE"}},
      {"VOZOVE KFT", {"VOZOVE"}, {"DEMIGU"}},
      {"", {},
       {"LSULAVA", "LKIGI", "KELLMENTESAFA", "FUNKCIO", "KAVADAZOTI", "PASIMIZ", "MEDUMEZ", "PAGEVKFT", "PDFSZLAKELL",
        "DEMIGU", "VOZOVE"}},
  };
  for (const auto& c : cases) {
    firm(c.firm);
    for (const char* s : c.onSwitches) EXPECT_TRUE(on(s)) << c.firm << ": " << s;
    for (const char* s : c.offSwitches) EXPECT_FALSE(on(s)) << c.firm << ": " << s;
  }
  firm("SULAVA KFT.");
  EXPECT_TRUE(LSULAVA());
  EXPECT_FALSE(PAGEVKFT());
}

TEST_F(FincatSwitches, MarkerFilesAndAnswersKeptForTheRun) {
  firm("DEMO KFT.");
  EXPECT_FALSE(on("PDFSZLAKELL"));
  EXPECT_FALSE(on("KELLMENTESAFA"));
  write("PDFSZLA.TXT");
  write("MAFAKELL.TXT");
  // Kept: the files take effect at the next start.
  EXPECT_FALSE(on("PDFSZLAKELL"));
  EXPECT_FALSE(on("KELLMENTESAFA"));
  sales::variants_detail::reset();
  EXPECT_TRUE(on("PDFSZLAKELL"));
  EXPECT_TRUE(KELLMENTESAFA());
  // The firm-name switch that is not kept follows the name at once.
  rt::publics::set("FelhNev", Value("SULAVA"));
  EXPECT_TRUE(on("LSULAVA"));
  rt::publics::set("FelhNev", Value("X"));
  EXPECT_FALSE(on("LSULAVA"));
  // PAGEVKFT kept false while the name changes.
  EXPECT_FALSE(on("PAGEVKFT"));
  rt::publics::set("FelhNev", Value("PA-GEV BT."));
  EXPECT_FALSE(on("PAGEVKFT"));
}

TEST_F(FincatSwitches, ForwardingFollowsTheProgramFileName) {
  struct Case {
    const char* program;
    bool want;
  } cases[] = {{"/usr/local/bin/vab", false}, {"/opt/vabi", true}, {"/home/vab/bin/VABMI", true}, {"/ibin/vab", false}};
  for (const auto& c : cases) {
    sales::variants_detail::reset();
    setProgramFileName(c.program);
    EXPECT_EQ(on("VANKULDES"), c.want) << c.program;
    setProgramFileName("/bin/vab");
    EXPECT_EQ(VANKULDES(), c.want) << c.program << " kept";
  }
}

}  // namespace
}  // namespace vab::finance
