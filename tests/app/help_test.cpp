// Help files: the language variant, the .chm over the .hlp, the system manual, and the menu
// action that opens the file through the shell.
#include <filesystem>

#include "app/shell/help.h"
#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/rt/files.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class HelpTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("help");
  }
  void TearDown() override {
    ShellTest::TearDown();
  }
  void files(std::initializer_list<const char*> names) {
    for (const char* n : names) rt::writeFileAtomic((dir_ / n).string(), "x");
  }
};

TEST_F(HelpTest, LanguageVariantAndTheMenuAction) {
  files({"help1.chm", "help1de.chm"});
  EXPECT_EQ(HELPFILEKERES("help1.hlp", 1), "help1.chm");
  EXPECT_EQ(HELPFILEKERES("help1.hlp", 2), "help1de.chm");
  EXPECT_EQ(HELPFILEKERES("help1.hlp", 3), "help1.chm");  // no English variant
  EXPECT_EQ(HELPFILEKERES("seged.hlp", 1), "seged.hlp");  // no .chm of it
  std::string opened;
  rt::registerFunction("SHELLOPENFILE", [&](rt::Args a) {
    opened = a[1].stringOr("");
    return Value();
  }, 1, 1);
  Value block = RUNHELPBLK("help1de.chm");
  ASSERT_TRUE(block.isBlock());
  rt::evalBlock(block);
  EXPECT_EQ(opened, (dir_ / "help1de.chm").string());
  rt::unregisterFunction("SHELLOPENFILE");
}

TEST_F(HelpTest, SystemManual) {
  files({"HELP1.HLP", "SEGED.HLP"});
  EXPECT_FALSE(VANUJHELP());
  EXPECT_EQ(VANHELP(), "");
  files({"HELP1.CHM", "SEGED.CHM", "RENDSZER.CHM"});
  EXPECT_TRUE(VANUJHELP());
  EXPECT_EQ(VANHELP(), "RENDSZER.CHM");
  // The fixed manuals are recognised whatever the case of their names.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  files({"help1.chm", "seged.chm"});
  EXPECT_EQ(VANHELP(), "");
}

}  // namespace
}  // namespace vab
