// The settings file's name, the printer names made file-safe, the settings saved and loaded
// back (the per-printer arrays among them), the printer port re-applied, the program font.
#include <filesystem>

#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/rt/files.h"

namespace vab {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class SettingsTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("settings");
    ::setenv("HCIM", "T1", 1);
  }
  void TearDown() override {
    ::unsetenv("HCIM");
    ShellTest::TearDown();
  }
};

TEST_F(SettingsTest, SettingsFileName) {
  struct Case {
    const char* what;
    StationNameInputs in;
    const char* base;
  } cases[] = {
      {"network", {"ABCDEFG", true, "VAB", "", "", "", ""}, "MENTABCD"},
      {"network, short id with blanks", {"AB  ", true, "VAB", "", "", "", ""}, "MENTAB"},
      {"other edition", {"XYABCDEFGH", true, "FEGAZA BDE", "", "", "", ""}, "MNABCDEF"},
      {"single user", {"ABCDEFG", false, "VAB", "", "", "", ""}, "MENT"},
      {"single user, FCIM", {"ABCDEFG", false, "VAB", "", "  12A3", "", ""}, "MENT12A"},
      {"NWUSERNAME", {"", true, "VAB", "KOVACS", "", "", ""}, "MENTKOVACS"},
      {"HCIM overrides", {"ABCDEFG", true, "VAB", "KOVACS", "", "Pult 2", ""}, "MENTPult_2"},
      {"not letters or digits", {"", false, "VAB", "A.B-C", "", "", ""}, "MENTA_B_C"},
      {"start directory", {"ABCD", true, "VAB", "", "", "", "/srv/start/"}, "/srv/start/MENTABCD"},
  };
  for (const auto& c : cases) EXPECT_EQ(memFileBaseFrom(c.in), c.base) << c.what;
  EXPECT_EQ(SETMEMFILE(), "MENTT1");
  EXPECT_EQ(stationFileName("FONT"), "FONTT1.TXT");
  EXPECT_EQ(stationFileName("F_N_"), "F_N_T1.TXT");
  EXPECT_EQ(KEZDODIR(), "");
}

TEST_F(SettingsTest, PrinterNamesMadeFileSafe) {
  EXPECT_EQ(PRNEVTRAN("HP LaserJet P-1102.w"), "HPLASERJETP1102W");
  EXPECT_EQ(PRNEVTRAN(" .- .-"), "");
  EXPECT_EQ(PRNEVTRAN("Nyomtató (Ügyfél #2)"), "NYOMTATOUGYFEL2");
}

TEST_F(SettingsTest, SavedSettingsComeBackOverTheDefaults) {
  settings_detail::setPrinterList(std::vector<std::string>{"HP LaserJet P-1102.w", "Pult"});
  SMGEN();
  EXPECT_EQ(rt::publics::get("SMPRTIP").stringOr(""), "EPSON FX");
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
  EXPECT_EQ(rt::publics::get("ABLAKSZIN").stringOr(""), "B/W,N/BG,,,W/B");
  ASSERT_TRUE(rt::publics::exists("SMHPLASERJETP1102W"));
  EXPECT_FALSE(rt::publics::get("SMHPLASERJETP1102W").logicalOr(true));
  EXPECT_EQ(rt::publics::get("aTransBmp").asArray()->size(), 8u);
  rt::publics::set("SMHPLASERJETP1102W", Value::array({Value(9), Value(7), Value::array({Value(600), Value(600)})}));
  rt::publics::set("SMSor_Lap", Value(72));
  PARSAV();
  EXPECT_TRUE(fs::exists(dir_ / "MENTT1.XPF"));

  rt::publics::clearAll();
  SMGEN();
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 72);
  Value arr = rt::publics::get("SMHPLASERJETP1102W");
  ASSERT_TRUE(arr.isArray());
  EXPECT_EQ(arr.asArray()->at(1).numberOr(0), 9);
  EXPECT_EQ(arr.asArray()->at(3).asArray()->at(2).numberOr(0), 600);
}

TEST_F(SettingsTest, CharacterPrinterPortReapplied) {
  struct Case {
    const char* printer;
    bool grafic;
    Value net;
    const char* output;
  } cases[] = {
      {"lpt1", false, Value(), ""},
      {"LPT1", false, Value(), ""},
      {"LPT2", false, Value(), "LPT2"},
      {"LPT2", true, Value(), ""},
      {"LPT2", false, Value("Pult"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.grafic ? " graphic" : ""));
    settings_detail::reset();
    rt::publics::set("SMGrafic", Value(c.grafic));
    rt::publics::set("SMPrinter", Value(c.printer));
    rt::publics::set("SMNetPrinter", c.net);
    PARLOAD();
    EXPECT_EQ(printerOutput(), c.output);
  }
}

TEST_F(SettingsTest, ProgramFontFromTheFontFile) {
  struct Case {
    const char* file;  // nullptr: no font file
    const char* font;
  } cases[] = {{nullptr, "8.Arial"}, {"12.Arial", "12.Arial"}, {"Arial", "8.Arial"}};
  for (const auto& c : cases) {
    fs::remove(dir_ / "FONTT1.TXT");
    if (c.file) rt::writeFileAtomic((dir_ / "FONTT1.TXT").string(), c.file);
    ZTBETULOAD();
    EXPECT_EQ(rt::publics::get("cZTFont").stringOr(""), c.font) << (c.file ? c.file : "-");
  }
  rt::publics::set("cZTFont", Value("10.Arial Bold"));
  ZTBETUSAV();
  std::string back;
  ASSERT_TRUE(rt::readFile((dir_ / "FONTT1.TXT").string(), back));
  EXPECT_EQ(back, "10.Arial Bold");
}

}  // namespace
}  // namespace vab
