// Envelopes: the settings window of each size with its shared and per-user files, where the
// parts of an envelope land, and the envelope a partner browse's F5 sends to the printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "correspondence_fixture.h"
#include "master/partners/partner_browse.h"
#include "platform/print/printer_device.h"
#include "platform/rt/numbers.h"
#include "print/graphic/rprinter.h"
#include "reports/correspondence/envelope_print.h"
#include "reports/correspondence/envelope_settings.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using namespace correspondence;

class CorrEnvelope : public CorrespondenceTest {
 protected:
  void SetUp() override {
    CorrespondenceTest::SetUp();
    rt::registerFunction("BOXMENU", [this](rt::Args a) {
      boxItems = a[1];
      return Value(boxChoice);
    });
  }
  // The eight numbers and texts as the window showed them at its n-th read.
  std::vector<std::string> shown(size_t n) {
    std::vector<std::string> s;
    for (const Value& v : shownValues.at(n)) s.push_back(v.isString() ? v.asString() : rt::fixedText(v.numberOr(-999), 0));
    return s;
  }
  Value boxItems;
  int boxChoice = 0;
};

const char* kEight = "47\r\n1\r\n135\r\n1\r\nLPT1\r\n\r\n0\r\n0";

TEST_F(CorrEnvelope, TheFirstSaveWritesTheSharedAndTheOwnFileASecondUserReadsTheShared) {
  EXPECT_EQ(USERFILE("PRB4", "TXT"), "PRB4ST01.TXT");
  EXPECT_EQ(USERFILE("PRET", "TXT"), "PRETST01.TXT");
  EXPECT_EQ(BORITFILE(4), "PRBORIT4.TXT");
  answers = {"N"};  // no test print
  script = {{{}, 3}};
  BORITSET(Value(4));
  // Size 4 without any file starts from the large defaults.
  EXPECT_EQ(shown(0), (std::vector<std::string>{"1", "1", "47", "135", "LPT1", "I", "0", "0"}));
  EXPECT_EQ(file("PRBORIT4.TXT"), kEight);
  EXPECT_EQ(file("PRB4ST01.TXT"), kEight);
  EXPECT_NE(BORITFILE(4).find("PRB4ST01.TXT"), std::string::npos);

  // A second station reads the shared file until it saves; its save leaves the shared file alone
  // from then on only after its own file exists.
  ::setenv("HCIM", "ST02", 1);
  EXPECT_EQ(BORITFILE(4), "PRBORIT4.TXT");
  answers = {"N"};
  script = {{{Value(2), Value(3), Value(40), Value(120), Value("COM1"), Value("N"), Value(-5), Value(7)}, 3}};
  BORITSET(Value(4));
  EXPECT_EQ(shown(1), (std::vector<std::string>{"1", "1", "47", "135", "LPT1", "I", "0", "0"}));
  const char* second = "40\r\n2\r\n120\r\n3\r\nCOM1\r\nFELNEM\r\n-5\r\n7";
  EXPECT_EQ(file("PRB4ST02.TXT"), second);
  EXPECT_EQ(file("PRBORIT4.TXT"), second) << "the first save of a user writes the shared file as well";
  answers = {"N"};
  script = {{{Value(3)}, 3}};
  BORITSET(Value(4));
  EXPECT_EQ(file("PRBORIT4.TXT"), second) << "a later save goes to the user's own file only";
  EXPECT_EQ(file("PRB4ST02.TXT"), "40\r\n3\r\n120\r\n3\r\nCOM1\r\nFELNEM\r\n-5\r\n7");
  EXPECT_EQ(file("PRB4ST01.TXT"), kEight);
}

TEST_F(CorrEnvelope, TheWindowShowsTheFileAsItsLimitsAllow) {
  marker("PRBORIT1.TXT", "25\r\n2\r\n80\r\n3\r\nlpt2xx\r\nceglogo.bmp\r\n-4\r\n9");
  answers = {"N"};
  script = {{{}, 3}};
  BORITSET(Value(1));
  // The port cut to four characters, a logo name shown as "N" and saved as "FELNEM".
  EXPECT_EQ(shown(0), (std::vector<std::string>{"2", "3", "25", "80", "lpt2", "N", "-4", "9"}));
  EXPECT_EQ(file("PRBORIT1.TXT"), "25\r\n2\r\n80\r\n3\r\nLPT2\r\nFELNEM\r\n-4\r\n9");
  ASSERT_EQ(valids.size(), 8u);
  struct Case {
    size_t entry;
    Value value;
    bool ok;
  } cases[] = {{0, Value(0), false},    {0, Value(1), true},     {2, Value(199), true},  {2, Value(200), false},
               {3, Value(0), false},    {4, Value("    "), false}, {4, Value("LPT1"), true}, {5, Value("X"), false},
               {5, Value("I"), true},   {6, Value(-59), true},   {6, Value(60), false},  {7, Value(-69), true},
               {7, Value(-70), false}};
  for (const Case& c : cases) {
    Value v = c.value;
    rt::evalBlock(datas[c.entry], std::span<Value>(&v, 1));
    EXPECT_EQ(rt::evalBlock(valids[c.entry]).logicalOr(!c.ok), c.ok) << "entry " << c.entry + 1;
  }
}

TEST_F(CorrEnvelope, EscSavesNothingAndATestPrintJudgedWrongReadsTheBareSharedNameAgain) {
  partners(1);
  std::vector<Value> boxes;
  answers = {"I", "N", "N"};  // test print: yes; right: no; second pass: no test print
  script = {{{}, 27}, {{}, 27}};
  BORITSET(Value(2));
  EXPECT_FALSE(std::filesystem::exists(data_ / "PRBORIT2.TXT"));
  EXPECT_FALSE(std::filesystem::exists(data_ / "PRB2ST01.TXT"));
  ASSERT_EQ(shownValues.size(), 2u);
  EXPECT_EQ(shown(0)[2], "30");
  EXPECT_EQ(shown(1), (std::vector<std::string>{"0", "0", "0", "0", "    ", "I", "0", "0"}));
  // The test print went to the printer: partner code 1's envelope.
  EXPECT_NE(printed().find("Partner 1"), std::string::npos);
}

TEST_F(CorrEnvelope, AFailedWriteIsNamedAndTheOtherFileStillWritten) {
  std::filesystem::create_directories(data_ / "PRB3ST01.TXT");  // a folder where the own file goes
  answers = {"N"};
  script = {{{}, 3}};
  BORITSET(Value(3));
  EXPECT_EQ(file("PRBORIT3.TXT"), kEight);
  bool named = false;
  for (const std::string& b : boxes) named = named || b.find("PRB3ST01.TXT") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(CorrEnvelope, AReaderBesideTwoWritingStationsSeesWholeFilesOnly) {
  marker("PRBORIT1.TXT", kEight);
  const auto writer = [this](const char* station, int lastRow) {
    return elsewhere([this, station, lastRow] {
      ::setenv("HCIM", station, 1);
      for (int i = 0; i < 200; ++i) {
        script = {{{Value(), Value(), Value(lastRow)}, 3}};
        answers = {"N"};
        // Each save rewrites the station's file and the shared one while it has none of its own.
        std::filesystem::remove(data_ / (std::string("PRB1") + station + ".TXT"));
        BORITSET(Value(1));
      }
      return 0;
    });
  };
  const pid_t a = writer("STA", 22), b = writer("STB", 33);
  int reads = 0, torn = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string t = file("PRBORIT1.TXT");
    ++reads;
    if (t != "22\r\n1\r\n135\r\n1\r\nLPT1\r\n\r\n0\r\n0" && t != "33\r\n1\r\n135\r\n1\r\nLPT1\r\n\r\n0\r\n0" && t != kEight) ++torn;
  }
  EXPECT_EQ(reap(a), 0);
  EXPECT_EQ(reap(b), 0);
  EXPECT_EQ(torn, 0) << reads;
}

// ---- where an envelope's parts land ----------------------------------------------------------

std::vector<EnvelopeStep> says(const std::vector<EnvelopeStep>& steps) {
  std::vector<EnvelopeStep> out;
  for (const auto& s : steps)
    if (s.kind == EnvelopeStep::Say || s.kind == EnvelopeStep::Logo) out.push_back(s);
  return out;
}

TEST(CorrEnvelopeLayout, NameSenderAndAddressRowsAndColumns) {
  using S = EnvelopeStep;
  EnvelopeInput base;
  base.lastRow = 25;
  base.lastCol = 70;
  base.senderName = " Demo Kft. ";
  base.senderAddress = "1111 Budapest, Fo u. 1.";
  base.name = "Alfa";
  base.city = "Gyor";
  base.postcode = "9021";
  base.street = "Hosszu utca 12.";
  // Character printing: the street counts in the width, the city padded to it; the name on the
  // half row 12.5 of an odd last row.
  EXPECT_EQ(says(envelopeSteps(base)),
            (std::vector<S>{{S::Say, 0, 1, 1, "Demo Kft."},
                            {S::Say, 0, 2, 1, "1111 Budapest"},
                            {S::Say, 0, 3, 1, "Fo u. 1."},
                            {S::Say, 0, 12.5, 32.5, "Alfa"},
                            {S::Say, 0, 20, 55, "Gyor           "},
                            {S::Say, 0, 22, 55, "Hosszu utca 12."},
                            {S::Say, 0, 24, 55, "9021"}}));
  // Graphic printing: only city and postcode make the width; the shifts move everything.
  EnvelopeInput g = base;
  g.graphic = true;
  g.rowShift = 2;
  g.colShift = -3;
  g.senderAddress = "Fo u. 1.";  // no comma: an empty first sender row
  const auto gs = says(envelopeSteps(g));
  EXPECT_EQ(gs[1], (S{S::Say, 0, 4, -2, ""}));
  EXPECT_EQ(gs[2], (S{S::Say, 0, 5, -2, "Fo u. 1."}));
  EXPECT_EQ(gs[4], (S{S::Say, 0, 22, 63, "Gyor"}));
  EXPECT_EQ(gs[5], (S{S::Say, 0, 24, 63, "Hosszu utca 12."}));
  // The custom size: no sender; the installation with the "R": only that.
  EnvelopeInput custom = base;
  custom.noSenderSize = true;
  EXPECT_EQ(says(envelopeSteps(custom))[0].text, "Alfa");
  EnvelopeInput r = custom;
  r.vogap = true;
  EXPECT_EQ(says(envelopeSteps(r))[0], (S{S::Say, 0, 1, 1, "R"}));
  EXPECT_EQ(says(envelopeSteps(r))[1].text, "Alfa");
  // Sender off: the logo on graphic printing, without the shifts; nothing on a character printer.
  EnvelopeInput logo = g;
  logo.senderOn = false;
  logo.logo = "/x/CEGLOGO.BMP";
  EXPECT_EQ(says(envelopeSteps(logo))[0], (S{S::Logo, 0, 8, 1, "/x/CEGLOGO.BMP"}));
  logo.graphic = false;
  EXPECT_EQ(says(envelopeSteps(logo))[0].text, "Alfa");
}

TEST(CorrEnvelopeLayout, ANameOver45CharactersIsCutAtABreak) {
  struct Case {
    std::string name;
    std::vector<std::string> rows;
  } cases[] = {
      {std::string(45, 'x'), {std::string(45, 'x')}},
      {"Elso Masodik Harmadik Negyedik Otodik-Hatodik Hetedik", {"Elso Masodik Harmadik Negyedik Otodik-", "Hatodik Hetedik"}},
      {std::string(50, 'y'), {std::string(45, 'y'), std::string(5, 'y')}},
  };
  for (const Case& c : cases) {
    EnvelopeInput in;
    in.lastRow = 24;
    in.lastCol = 70;
    in.noSenderSize = true;
    in.name = c.name;
    const auto s = says(envelopeSteps(in));
    std::vector<std::string> rows;
    for (const auto& x : s) {
      if (x.row < 18) rows.push_back(x.text);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
    if (c.rows.size() == 2) {
      EXPECT_EQ(s[1].row, s[0].row + 1);
    }
  }
}

TEST(CorrEnvelopeLayout, TheLabelPrinterIsTheFirstInstalledZDesigner) {
  struct Case {
    const char* marker;
    std::vector<std::string> installed;
    const char* chosen;
  } cases[] = {{"", {}, "ZDesigner TLP 2844"},
               {"  Cimke nyomtato ", {"Laser"}, "Cimke nyomtato"},
               {"Cimke", {"Laser", "zdesigner GK420", "ZDesigner TLP 2844"}, "zdesigner GK420"}};
  for (const Case& c : cases) EXPECT_EQ(labelPrinterName(c.marker, c.installed), c.chosen);
}

// ---- printed through the callers --------------------------------------------------------------

TEST_F(CorrEnvelope, ThePartnerBrowsesF5PrintsTheEnvelopeOnThePortOfTheSettings) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Elso")}, {"PCIM", Value("Vac|2600|Fo u. 1.||")}},
                   {{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kereskedelmi Kft.")}, {"PCIM", Value("Gyor|9021|Ut 2.||")}}});
  // Size 2 chosen in the box; its settings send it to LPT2, which the port mapping gives a file.
  marker("PRBORIT2.TXT", "30\r\n1\r\n100\r\n1\r\nLPT2\r\nFELNEM\r\n0\r\n0");
  const std::string lpt2 = (dir_ / "lpt2.prn").string();
  print::setPortResolver([&](const std::string& port) -> std::optional<print::RawTarget> {
    if (port == "LPT2") return print::RawTarget::file(lpt2);
    return std::nullopt;
  });
  boxChoice = 2;
  rt::registerFunction("KODBROWSE", [](rt::Args) {
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goTo(2);
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));
    return Value::array();
  });
  partners::PARTLST(Value(4));
  ASSERT_TRUE(boxItems.isArray());
  EXPECT_EQ(boxItems.asArray()->size(), 4u) << "no label choice without its marker";
  const auto p = pages(readWhole(lpt2));
  ASSERT_GE(p.size(), 1u);
  ASSERT_GE(p[0].size(), 29u);
  EXPECT_EQ(std::string(rt::alltrim(p[0][15])), "Alfa Kereskedelmi Kft.") << "row 1 + 30/2 - 1";
  EXPECT_EQ(p[0][25].find("Gyor"), 95u) << "city at column 100 - the width of the street";
  EXPECT_EQ(std::string(rt::alltrim(p[0][27])), "Ut 2.");
  EXPECT_EQ(std::string(rt::alltrim(p[0][29])), "9021");
  EXPECT_EQ(p[0][1], "") << "sender off: nothing in its place";
  EXPECT_EQ(printed(), "") << "the caller's printer target is given back untouched";
  EXPECT_EQ(print::PrinterDevice::printFile(), out_);
}

TEST_F(CorrEnvelope, ASettingsPortThatNamesAFileIsRefused) {
  partners(1);
  marker("PRBORIT1.TXT", "24\r\n1\r\n70\r\n1\r\nX.TX\r\n\r\n0\r\n0");
  BORITPR(Value(1), Value(1));
  EXPECT_FALSE(std::filesystem::exists(data_ / "X.TX"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("X.TX"), std::string::npos);
  EXPECT_NE(printed().find("Partner 1"), std::string::npos) << "printed on the default printer";
}

}  // namespace
}  // namespace vab::testing
