// The registry class over the INI hive: key names and roots, values of each type read back by a
// second object, the read that comes one open late, lists, deletions, moving in the tree; and
// the network cache switch, which writes nothing here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gui/testdriver.h"
#include "platform/os/registry_hive.h"
#include "platform/rt/strings.h"
#include "util/environment.h"
#include "util/netcache.h"
#include "util/util_test_support.h"
#include "util/xbpreg.h"

namespace vab {
namespace {

using rt::Value;
namespace reg = os::reg;

class XbpRegTest : public testing::UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    reg::setHiveDir((dir_ / "hive").string());
  }
  void TearDown() override {
    reg::setHiveDir("");
    UtilTest::TearDown();
  }
  static Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
  // Type and data of a value as the hive holds it.
  static std::pair<uint32_t, std::string> raw(uint32_t root, const std::string& path, const std::string& name) {
    long h = 0;
    uint32_t type = 99;
    std::string data;
    if (reg::openKey(root, path, 1, h) == 0) {
      reg::queryValue(h, name, type, data, 1 << 20);
      reg::closeKey(h);
    }
    return {type, data};
  }
  const std::string kKey = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\LanmanWorkstation\\Parameters";
};

TEST_F(XbpRegTest, KeyTextsAndRoots) {
  XbpReg missing{Value(kKey)};
  EXPECT_FALSE(missing.Status());
  XbpReg made{Value(kKey), Value(true)};
  EXPECT_TRUE(made.Status());
  EXPECT_EQ(made.KeyName(), "\\" + kKey);
  XbpReg again(Value("\\" + kKey));  // the leading backslash is dropped
  EXPECT_TRUE(again.Status());
  XbpReg lower{Value("HKEY_LOCAL_MACHINE\\system\\currentcontrolset\\SERVICES\\lanmanworkstation\\parameters")};
  EXPECT_TRUE(lower.Status());  // key names match without regard to case

  XbpReg root{Value("HKEY_LOCAL_MACHINE")};
  EXPECT_TRUE(root.Status());
  EXPECT_EQ(root.path(), "");
  EXPECT_TRUE(root.MoveUp().isNil());  // already at the root: stays
  EXPECT_EQ(root.KeyName(), "\\HKEY_LOCAL_MACHINE");

  XbpReg unknown{Value("HKEY_NOWHERE\\Software"), Value(true)};
  EXPECT_FALSE(unknown.Status());
  EXPECT_EQ(unknown.rootKey(), 0u);

  // The root name is not given back for HKEY_CURRENT_CONFIG: the tree cannot be walked there.
  XbpReg config{Value("HKEY_CURRENT_CONFIG\\Software"), Value(true)};
  EXPECT_TRUE(config.Status());
  EXPECT_EQ(config.KeyName(), "\\\\Software");
  EXPECT_TRUE(config.NewKey("Sub").isNil());
}

TEST_F(XbpRegTest, ValuesOfEachTypeSeenByASecondObject) {
  XbpReg w{Value(kKey), Value(true)};
  EXPECT_EQ(w.SetValue("FileInfoCacheLifetime", Value(0)), 0);
  EXPECT_EQ(raw(reg::kLocalMachine, w.path(), "FileInfoCacheLifetime"), std::make_pair(reg::kDword, std::string(4, '\0')));
  EXPECT_EQ(w.SetValue("Name", Value("Szerver")), 0);
  EXPECT_EQ(raw(reg::kLocalMachine, w.path(), "name"), std::make_pair(reg::kString, std::string("Szerver\0", 8)));
  EXPECT_EQ(w.SetValue("Neg", Value(-5)), 0);
  EXPECT_EQ(w.SetValue("List", arr({Value(1), Value("két"), arr({Value(true), Value()})})), 0);
  EXPECT_NE(w.SetValue("Nothing", Value(true)), 0);  // no type for a logical: nothing written

  XbpReg r{Value(kKey)};
  EXPECT_EQ(r.GetValue("FILEINFOCACHELIFETIME").numberOr(-1), 0);
  EXPECT_EQ(r.GetValue("Name").stringOr("?"), "Szerver");
  EXPECT_EQ(r.GetValue("Neg").numberOr(0), -5);
  Value list = r.GetValue("List");
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(rt::debugString(list), rt::debugString(arr({Value(1), Value("két"), arr({Value(true), Value()})})));
  EXPECT_TRUE(r.GetValue("Nothing").isNil());
  EXPECT_TRUE(r.GetValue("Missing").isNil());

  // Binary read as a number or as raw text; a text written as binary.
  w.setSaveStringType(Value("B"));
  EXPECT_EQ(w.SetValue("Raw", Value("ABCD")), 0);
  EXPECT_EQ(raw(reg::kLocalMachine, w.path(), "Raw").first, reg::kBinary);
  XbpReg n{Value(kKey)};
  n.setReadBinType(Value("N"));
  EXPECT_EQ(n.GetValue("Raw").numberOr(0), 0x44434241);
  n.setReadBinType(Value(7));  // not a text: ignored
  EXPECT_EQ(n.ReadBinType(), "N");
  n.setReadBinType(Value("C"));
  EXPECT_EQ(rt::rtrim(n.GetValue("Raw").stringOr("")), "ABCD");
}

TEST_F(XbpRegTest, ExpandableTextsAndTheStandardValue) {
  XbpReg w{Value("HKEY_CURRENT_USER\\Software\\VAB"), Value(true)};
  long h = 0;
  ASSERT_EQ(reg::openKey(reg::kCurrentUser, "Software\\VAB", 0xF003F, h), 0);
  ::setenv("VAB_REG_TEST", "/tmp/x", 1);
  reg::setValue(h, "Path", reg::kExpandString, std::string("%VAB_REG_TEST%\\y\0", 17));
  reg::setValue(h, "Single", reg::kExpandString, std::string("100% kész\0", 11));
  reg::closeKey(h);
  XbpReg r{Value("HKEY_CURRENT_USER\\Software\\VAB")};
  EXPECT_EQ(r.GetValue("Path").stringOr("?"), "/tmp/x\\y");
  EXPECT_EQ(r.GetValue("Single").stringOr("?"), "100% kész");
  EXPECT_EQ(r.setStandard(Value("alap")).stringOr("?"), "alap");
  EXPECT_EQ(r.Standard().stringOr("?"), "alap");
  EXPECT_EQ(ATNUM("%", "a%b%c%", 3), 6u);
  EXPECT_EQ(ATNUM("aa", "aaa", 2), 2u);  // overlapping occurrences count
  EXPECT_EQ(ATNUM("%", "abc", 1), 0u);
  EXPECT_EQ(ATNUM("%", "a%", 0), 0u);
}

TEST_F(XbpRegTest, AValueLongerThanAllBeforeIsReadOneOpenLate) {
  XbpReg w{Value("HKEY_CURRENT_USER\\Software\\VAB"), Value(true)};
  ASSERT_EQ(w.SetValue("a", Value("rövid")), 0);
  XbpReg r{Value("HKEY_CURRENT_USER\\Software\\VAB")};
  ASSERT_EQ(w.SetValue("b", Value("egy sokkal hosszabb szöveg")), 0);
  EXPECT_TRUE(r.GetValue("b").isNil());  // the buffer was sized when r last opened the key
  EXPECT_EQ(r.GetValue("b").stringOr("?"), "egy sokkal hosszabb szöveg");
}

TEST_F(XbpRegTest, ListsDeletionsAndMoves) {
  XbpReg k{Value("HKEY_CURRENT_USER\\Software\\VAB"), Value(true)};
  EXPECT_EQ(k.KeyList().asArray()->size(), 0u);
  EXPECT_TRUE(k.NewKey("beta").logicalOr(false));
  EXPECT_TRUE(k.NewKey("Alfa").logicalOr(false));
  EXPECT_TRUE(k.NewKey("GAMMA").logicalOr(false));
  EXPECT_EQ(k.path(), "Software\\VAB");  // NewKey goes back by default
  EXPECT_EQ(rt::debugString(k.KeyList()), rt::debugString(arr({Value("Alfa"), Value("beta"), Value("GAMMA")})));
  k.SetValue("zeta", Value(1));
  k.SetValue("Eta", Value("e"));
  EXPECT_EQ(rt::debugString(k.ValueList()),
            rt::debugString(arr({arr({Value("Eta"), Value("e")}), arr({Value("zeta"), Value(1)})})));
  EXPECT_EQ(rt::debugString(k.ValueList(false)),
            rt::debugString(arr({arr({Value("Eta"), Value()}), arr({Value("zeta"), Value()})})));

  EXPECT_TRUE(k.MoveDown("alfa").logicalOr(false));
  EXPECT_EQ(k.KeyName(), "\\HKEY_CURRENT_USER\\Software\\VAB\\alfa");
  EXPECT_TRUE(k.NewKey("mély", false).logicalOr(false));
  EXPECT_EQ(k.path(), "Software\\VAB\\alfa\\mély");
  EXPECT_TRUE(k.MoveUp().logicalOr(false));
  EXPECT_TRUE(k.MoveUp().logicalOr(false));
  EXPECT_EQ(k.path(), "Software\\VAB");
  EXPECT_TRUE(k.MoveDown("nincs").isNil());
  EXPECT_EQ(k.path(), "Software\\VAB");

  EXPECT_FALSE(k.DelKey("Alfa").logicalOr(true));  // it has a sub-key
  EXPECT_TRUE(k.DelKey("beta").logicalOr(false));
  EXPECT_FALSE(k.DelKey("beta").logicalOr(true));
  EXPECT_TRUE(k.DelValue("ZETA").logicalOr(false));
  EXPECT_FALSE(k.DelValue("zeta").logicalOr(true));
  XbpReg gone{Value("HKEY_CURRENT_USER\\Nincs")};
  EXPECT_TRUE(gone.DelValue("x").isNil());  // the key cannot be opened
  EXPECT_TRUE(gone.DelKey("x").isNil());
  gone.Create();
  EXPECT_TRUE(gone.Status());
  EXPECT_TRUE(XbpReg(Value("HKEY_CURRENT_USER\\Nincs")).Status());
}

TEST_F(XbpRegTest, AnotherProcessSeesTheValues) {
  // A second workstation's program writes; this one reads what it wrote, and the other way.
  XbpReg{Value("HKEY_CURRENT_USER\\Software\\VAB"), Value(true)}.SetValue("Elso", Value(1));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    XbpReg other{Value("HKEY_CURRENT_USER\\Software\\VAB")};
    const bool saw = other.GetValue("Elso").numberOr(0) == 1;
    const bool wrote = other.SetValue("Masodik", Value("másik gép")) == 0;
    ::_exit(saw && wrote ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  XbpReg k{Value("HKEY_CURRENT_USER\\Software\\VAB")};
  EXPECT_EQ(k.GetValue("Masodik").stringOr("?"), "másik gép");
}

TEST_F(XbpRegTest, ScreenResolutionFromTheScreen) {
  XbpReg fonts{Value("HKEY_CURRENT_CONFIG\\SOFTWARE\\FONTS")};
  EXPECT_TRUE(fonts.Status());
  EXPECT_GT(fonts.GetValue("LogPixels").numberOr(0), 0);
}

TEST_F(XbpRegTest, CacheSwitchWritesNothingAndReportsOnlyWhenAsked) {
  const bool was = LUJWINDOWS();
  LUJWINDOWS(Value(false));
  EXPECT_EQ(SMB2ELL(Value(true)), "");  // older Windows: nothing at all
  LUJWINDOWS(Value(true));
  EXPECT_EQ(SMB2ELL(Value(false)), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "hive" / "HKEY_LOCAL_MACHINE.ini"));
  gui::test::app();
  std::string report;
  auto t = gui::test::startThread([&] { report = SMB2ELL(Value(true)); });
  auto box = gui::test::waitWindow(*t);
  ASSERT_TRUE(box);
  gui::test::sendKey(*t, 13);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(report,
            "FileInfoCacheLifetime: Not a registry setting here; mount the share with actimeo=0.\r\n"
            "FileNotFoundCacheLifetime: Not a registry setting here; mount the share with actimeo=0.\r\n"
            "DirectoryCacheLifetime: Not a registry setting here; mount the share with actimeo=0.\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "hive" / "HKEY_LOCAL_MACHINE.ini"));
  LUJWINDOWS(Value(was));
}

}  // namespace
}  // namespace vab
