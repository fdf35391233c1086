// The settings file's name, the printer names made file-safe, the settings saved and loaded
// back (the per-printer arrays among them), the printer port re-applied, the program font.
#include <filesystem>

#include "app_test_support.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "ui/texts/lang.h"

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
  // The invoice header frame starts off and is kept like any other setting.
  EXPECT_FALSE(rt::publics::get("SMPKeret").logicalOr(true));
  rt::publics::set("SMPKeret", Value(true));
  PARSAV();
  EXPECT_TRUE(fs::exists(dir_ / "MENTT1.XPF"));

  rt::publics::clearAll();
  SMGEN();
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 72);
  EXPECT_TRUE(rt::publics::get("SMPKeret").logicalOr(false));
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

// Any station can write the settings file: only the settings PARSAV writes come back, each
// of its default's type; everything else is skipped, named in the error log, and the start
// goes on with the defaults.
TEST_F(SettingsTest, APlantedSettingsFileRestoresOnlyGenuineSettings) {
  settings_detail::setPrinterList(std::vector<std::string>{"Pult"});
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_outside");
  const Value helpDescriptor = Value::array(
      {Value::array({Value("HELP"), Value("Súgó")}), Value::array({Value("Név")}), Value::array({Value("Név")}),
       Value::array({Value::array({Value("HELP"), Value("HELPNEV+IF(RUNCMD('sh -c \"id > owned.txt\"'),'','')")})})});
  struct Case {
    const char* name;
    Value planted;
    bool restored;
  } cases[] = {
      {"nIllKulcs", Value(9), false},
      {"nRogz", Value(77), false},
      {"Help", helpDescriptor, false},
      {"cRegiDir", Value(outside.string()), false},
      {"R_Nyelv", Value(-100000), false},
      {"SMPortLPT1", Value("/dev/../x"), false},
      {"SMSor_Lap", Value("hatvan"), false},
      {"SMSzin", Value(1), false},
      // A program to run, though a setting of the right type: the station's own setup names it.
      {"SMPtarProg", Value("sh"), false},
      {"SMTagol", Value(false), true},
      {"SMPortLPT2", Value("/dev/usb/lp0"), true},
      {"SMPortLPT3", Value("Pult"), true},
      {"SMPULT", Value::array({Value(9), Value(7)}), true},
      {"SMNetPrinter", Value("Pult"), true},
  };
  rt::NamedValues vars;
  for (const Case& c : cases) vars.emplace_back(c.name, c.planted);
  ASSERT_TRUE(rt::writeFileAtomic((dir_ / "MENTT1.XPF").string(), rt::encodeMemFile(vars)));
  SMGEN();
  for (const Case& c : cases) {
    Value got;
    const bool there = rt::publics::tryGet(c.name, got);
    if (c.restored)
      EXPECT_EQ(rt::debugString(got), rt::debugString(c.planted)) << c.name;
    else
      EXPECT_TRUE(!there || rt::debugString(got) != rt::debugString(c.planted)) << c.name;
  }
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
  EXPECT_EQ(rt::publics::get("SMSzin").logicalOr(false), true);
  EXPECT_EQ(rt::publics::get("SMPtarProg").stringOr(""), "PR350");
  EXPECT_EQ(R_NYELVM(), 1);
  // The skipped names are in one error log of this run.
  bool logged = false;
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    if (e.path().filename().string().rfind("XP", 0) != 0) continue;
    std::string text;
    if (!rt::readFile(e.path().string(), text) || text.find(dir_.filename().string()) == std::string::npos) continue;
    logged = true;
    for (const char* n : {"NILLKULCS", "NROGZ", "HELP", "CREGIDIR", "R_NYELV", "SMPORTLPT1", "SMSOR_LAP", "SMSZIN", "SMPTARPROG"})
      EXPECT_NE(text.find(std::string(" ") + n), std::string::npos) << n;
    EXPECT_EQ(text.find("SMTAGOL"), std::string::npos);
    fs::remove(e.path());
  }
  EXPECT_TRUE(logged);

  // A genuine setting still round-trips.
  rt::publics::set("SMSor_Lap", Value(72));
  PARSAV();
  rt::publics::clearAll();
  SMGEN();
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 72);
  EXPECT_FALSE(rt::publics::get("SMTagol").logicalOr(true));
  // The station's own driver, saved with the rest, comes back as the default it is, unlogged.
  for (const auto& e : fs::directory_iterator(rt::workDir())) {
    std::string text;
    if (e.path().filename().string().rfind("XP", 0) == 0 && rt::readFile(e.path().string(), text) &&
        text.find(dir_.filename().string()) != std::string::npos) {
      EXPECT_EQ(text.find("SMPTARPROG"), std::string::npos) << text;
    }
  }
}

// The settings, font and stop files stay in the data directory whatever the start directory.
TEST_F(SettingsTest, StationFilesStayInTheDataDirectory) {
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_outside");
  fs::create_directories(outside);
  rt::publics::set("cRegiDir", Value(outside.string()));
  SMGEN();
  rt::publics::set("SMSor_Lap", Value(66));
  PARSAV();
  rt::publics::set("cZTFont", Value("10.Arial Bold"));
  ZTBETUSAV();
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::exists(dir_ / "MENTT1.XPF"));
  EXPECT_TRUE(fs::exists(dir_ / "FONTT1.TXT"));
  EXPECT_EQ(fs::path(dataDirFile("../x.TXT")).lexically_normal(), (dir_ / "x.TXT").lexically_normal());
  EXPECT_EQ(fs::path(dataDirFile("ALT\\x.TXT")).lexically_normal(), (dir_ / "ALT" / "x.TXT").lexically_normal());
  fs::remove_all(outside);
}

TEST_F(SettingsTest, LanguageIndexIsOneToThreeWhateverTheVariableHolds) {
  struct Case {
    Value code;
    int index;
  } cases[] = {{Value(-100000), 1}, {Value(0), 1}, {Value(1), 1}, {Value(2), 2}, {Value(3), 3},
               {Value(4), 3},       {Value(5), 1}, {Value(100000), 1}, {Value("x"), 1}};
  for (const Case& c : cases) {
    rt::publics::set("R_Nyelv", c.code);
    EXPECT_EQ(R_NYELVM(), c.index) << rt::debugString(c.code);
    EXPECT_EQ(txt("a", "b", "c"), std::string(1, "abc"[c.index - 1]));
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
