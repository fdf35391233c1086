// The list printers' shared output pieces: table names, delimited text files, the settings a run
// puts back, spreadsheet names and the spreadsheet completion with its mail hand-off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/office/xlsx_sheet.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "print/report/run_output.h"
#include "util/libraries.h"
#include "../print_area_support.h"

namespace vab::test {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class RunOutputTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    work_ = file("work");
    fs::create_directories(work_);
    ::setenv("VAB_WORK_DIR", work_.c_str(), 1);
    excel_ = libraryModuleFunctions("ZT_EXCEL");
    mail_ = libraryModuleFunctions("ZT_MAIL");
  }
  void TearDown() override {
    registerLibraryModule("ZT_EXCEL", excel_);
    if (mail_.empty()) unregisterLibraryModule("ZT_MAIL");
    else registerLibraryModule("ZT_MAIL", mail_);
    table::workAreas().closeAll();
    ::unsetenv("VAB_WORK_DIR");
    PrintTest::TearDown();
  }
  // A list table of two records with a memo, as the table output leaves it: stem without ".DBF".
  std::string listTable(const std::string& name) {
    const std::string stem = work_ + "/" + name;
    table::createTable(stem + ".DBF",
                       {{"NEV", 'C', 20, 0}, {"OSSZEG", 'N', 12, 2}, {"MEGJ", 'M', 10, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = stem + ".DBF";
    const int n = table::workAreas().use(spec, 0);
    table::WorkArea& a = *table::workAreas().area(n);
    a.append();
    a.fieldPut(1, Value("Kovács Ödön"));
    a.fieldPut(2, Value(1234.5, 2));
    a.fieldPut(3, Value("első"));
    a.append();
    a.fieldPut(1, Value("Nagy"));
    a.fieldPut(2, Value(-7.25, 2));
    table::workAreas().close(n);
    return stem;
  }
  Value heads() { return Value::array({Value("Név"), Value("Össz\nérték"), Value("Megj.")}); }
  std::string work_;
  std::map<std::string, rt::NativeFn> excel_, mail_;
};

TEST_F(RunOutputTest, TableNamesLoseAccentsAndGetAnXWhenTheyDoNotStartWithALetter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12345", "X12345"},             // five digits: six characters
      {"12345678", "X12345678"},       // eight digits: nine characters are still allowed
      {"123456789", "X1234567"},       // nine digits: cut to eight
      {"Árvíztűrőtük", "Arvizturotuk"},  // twelve letters keep their length
      {"_ügy", "X_ugy"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(report::tableOutputName(in), want) << in;
}

TEST_F(RunOutputTest, SeparatorAndExtensionOfDelimitedText) {
  rt::publics::release("SMTabChar");
  EXPECT_EQ(report::columnSeparator(), "\t");
  rt::publics::set("SMTabChar", Value(""));
  EXPECT_EQ(report::columnSeparator(), "\t");
  rt::publics::set("SMTabChar", Value(";"));
  EXPECT_EQ(report::columnSeparator(), ";");
  EXPECT_EQ(report::delimitedFileName("LISTA", ";"), "LISTA.CSV");
  EXPECT_EQ(report::delimitedFileName("LISTA", "\t"), "LISTA.TXT");
  EXPECT_EQ(report::delimitedFileName("LISTA", ","), "LISTA.TXT");
}

TEST_F(RunOutputTest, DelimitedRowsAreWindows1250WithCrLf) {
  const std::string path = file("out.csv");
  {
    report::DelimitedText t;
    ASSERT_TRUE(t.create(path));
    EXPECT_TRUE(t.handleValue().isNumeric());
    EXPECT_TRUE(t.writeRow("Vevő;Összeg;"));
    EXPECT_TRUE(t.writeRow("Kő Őrs;1234,50;"));
  }
  std::string bytes;
  rt::readFile(path, bytes);
  // ő = F5, Ö = D6, Ő = D5 in Windows-1250.
  EXPECT_EQ(bytes, "Vev\xF5;\xD6sszeg;\r\nK\xF5 \xD5rs;1234,50;\r\n");
  report::DelimitedText bad;
  EXPECT_FALSE(bad.create(file("nincs/ilyen/mappa.txt")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("nincs/ilyen/mappa.txt"), std::string::npos);
}

TEST_F(RunOutputTest, SettingsComeBackWhicheverWayTheRunEndsAndAPrintFileIsContinued) {
  rt::publics::set("SMSor_Lap", Value(60));
  rt::publics::set("SMDbOssz", Value(true));
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(false));
  rt::publics::set("SMnSorem", Value(2));
  const std::string caller = file("caller.prn");
  print::PrinterDevice::setPrintFile(caller);
  print::PrinterDevice::devOut("before");
  try {
    report::RunSettings saved;
    rt::publics::set("SMSor_Lap", Value(1000000));
    rt::publics::set("SMDbOssz", Value(false));
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(true));
    rt::publics::set("SMnSorem", Value(1));
    print::PrinterDevice::setPrintFile(file("list.prn"));
    throw std::runtime_error("the run fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
  EXPECT_TRUE(rt::publics::get("SMDbOssz").logicalOr(false));
  EXPECT_TRUE(rt::publics::get("SMGrafic").logicalOr(false));
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_EQ(rt::publics::get("SMnSorem").numberOr(0), 2);
  EXPECT_EQ(print::PrinterDevice::printFile(), caller);
  print::PrinterDevice::devOut("after");
  print::PrinterDevice::close();
  std::string text;
  rt::readFile(caller, text);
  EXPECT_NE(text.find("before"), std::string::npos);
  EXPECT_NE(text.find("after"), std::string::npos);
}

TEST_F(RunOutputTest, SpreadsheetStemsAreTheTimeOfDayAndNeverShared) {
  std::set<std::string> stems;
  for (int i = 0; i < 5; ++i) stems.insert(report::claimSpreadsheetStem(work_ + "/"));
  EXPECT_EQ(stems.size(), 5u);
  for (const std::string& s : stems) {
    EXPECT_TRUE(std::regex_match(s, std::regex("IW[0-9]{6}[A-Z]?"))) << s;
    EXPECT_TRUE(fs::exists(work_ + "/" + s + ".xlsx")) << "the name is claimed by its file";
  }
}

TEST_F(RunOutputTest, SpreadsheetWrittenFromTheTableWhichIsThenErased) {
  const std::string stem = listTable("IW101010");
  ASSERT_TRUE(fs::exists(stem + ".DBT"));
  const std::string sheet = report::finishSpreadsheet(stem, heads(), "Vevők listája", 2, Value(), false);
  ASSERT_EQ(sheet, stem + ".xlsx");
  office::SheetData s;
  ASSERT_EQ(office::readFirstSheet(sheet, s), "");
  EXPECT_EQ(s.at(0, 1).text, "Össz\nérték");
  EXPECT_EQ(s.at(1, 0).text, "Kovács Ödön");
  EXPECT_DOUBLE_EQ(s.at(1, 1).number, 1234.5);
  EXPECT_EQ(s.at(1, 2).text, "első");
  EXPECT_DOUBLE_EQ(s.at(2, 1).number, -7.25);
  EXPECT_FALSE(fs::exists(stem + ".DBF"));
  EXPECT_FALSE(fs::exists(stem + ".DBT"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(RunOutputTest, ATableTheModuleDidNotTurnIntoASpreadsheetStaysAndIsNamed) {
  const std::string stem = listTable("IW111111");
  registerLibraryModule("ZT_EXCEL", {{"ExcelSav", [](rt::Args) { return Value(true); }}});  // claims, writes nothing
  EXPECT_EQ(report::finishSpreadsheet(stem, heads(), "Lista", 2, Value(), false), "");
  EXPECT_TRUE(fs::exists(stem + ".DBF"));
  EXPECT_TRUE(fs::exists(stem + ".DBT"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(stem + ".DBF"), std::string::npos);

  messages.clear();
  unregisterLibraryModule("ZT_EXCEL");
  EXPECT_EQ(report::finishSpreadsheet(stem, heads(), "Lista", 2, Value(), false), "");
  EXPECT_TRUE(fs::exists(stem + ".DBF"));
  EXPECT_EQ(messages.size(), 1u);  // the module's own missing-module message
}

TEST_F(RunOutputTest, TheSpreadsheetIsErasedOnlyAfterAReportedSend) {
  table::createTable(file("ZT_MAIL.DBF"), {{"SMTP", 'C', 40, 0}}, table::Engine::DbfNtx);
  std::vector<std::string> sent;
  bool answer = false;
  registerLibraryModule("ZT_MAIL", {{"MailKuld", [&](rt::Args a) {
    sent.push_back(a[1].stringOr("") + "|" + a[2].stringOr(""));
    return Value(answer);
  }}});
  std::string stem = listTable("IW121212");
  std::string sheet = report::finishSpreadsheet(stem, heads(), "Vevők", 2, Value(), true);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], sheet + "|Vevők");
  EXPECT_TRUE(fs::exists(sheet)) << "a send not reported keeps the file";

  answer = true;
  stem = listTable("IW131313");
  sheet = report::finishSpreadsheet(stem, heads(), "Vevők", 2, Value(), true);
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_FALSE(fs::exists(sheet));

  // The caller's SPValtBlock keeps the spreadsheet from the mail.
  rt::PrivateScope scope;
  scope.declare("SPValtBlock", Value(true));
  stem = listTable("IW141414");
  sheet = report::finishSpreadsheet(stem, heads(), "Vevők", 2, Value(), true);
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_TRUE(fs::exists(sheet));
}

TEST_F(RunOutputTest, WithoutTheMailModuleTheFileStaysAndTheModuleIsMissed) {
  table::createTable(file("ZT_MAIL.DBF"), {{"SMTP", 'C', 40, 0}}, table::Engine::DbfNtx);
  unregisterLibraryModule("ZT_MAIL");
  const std::string stem = listTable("IW151515");
  const std::string sheet = report::finishSpreadsheet(stem, heads(), "Vevők", 2, Value(), true);
  EXPECT_TRUE(fs::exists(sheet));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("ZT_MAIL"), std::string::npos);
}

}  // namespace
}  // namespace vab::test
