// The list printer LISTAZ: what it asks, where it writes, how it walks the records and what it
// puts back afterwards. The subtotal printer is stood in for where a test needs to see what the
// list hands it.
#include "print/report/listaz.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "platform/gui/events.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "print/pdf/pdf_output.h"
#include "print/report/keys.h"
#include "print/report/run_output.h"
#include "report_support.h"
#include "util/libraries.h"
#include "util/value_text.h"

namespace vab::test {
namespace {

using rt::Value;
namespace fs = std::filesystem;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }

// A column that shows field `name` of the selected area.
Value fieldColumn(const char* head, std::string name, const char* type) {
  return arr({Value(head), Value(rt::CodeBlock::fromFunction([name](rt::Args) {
                return table::workAreas().currentArea()->fieldGet(name);
              })),
              Value(type)});
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ListazTest : public ListRunTest {
 protected:
  void SetUp() override {
    ListRunTest::SetUp();
    boxes_ = std::make_unique<StandIn>("BOXMENU", [this](rt::Args a) {
      std::vector<std::string> items;
      for (const Value& e : a[1].asArray()->items) items.push_back(e.isArray() ? e.asArray()->at(1).stringOr("") : "");
      boxes.push_back({a[3].stringOr(""), items});
      return Value(boxAnswer);
    });
    sums_ = std::make_unique<StandIn>("LSTSUMIR", [this](rt::Args a) {
      // As the subtotal printer does: the key state follows the group that begins.
      const bool total = a[3].logicalOr(false);
      if (!total) report::KULCSGEN(static_cast<int>(a[1].numberOr(0)), a[2].logicalOr(false));
      sumCalls.push_back(total ? "total" : "sub");
      if (total) {
        const Value sums = ctx().layout.aColSums;
        for (const Value& s : sums.asArray()->items)
          if (s.isArray()) grandTotals.push_back(s.asArray()->items.back().numberOr(0));
        onlyTotalsFlag = a[9].logicalOr(false);
      }
      return Value();
    });
    makeTable("VEVO", {{"NEV", 'C', 10, 0}, {"KOD", 'C', 4, 0}, {"OSSZEG", 'N', 10, 2}},
              {{Value("Kiss"), Value("A"), Value(1234.5, 2)},
               {Value("Nagy"), Value("A"), Value(10.25, 2)},
               {Value("Kovács"), Value("B"), Value(100, 2)}},
              "KOD");
    listed = table::workAreas().current();
    name = fieldColumn("Név", "NEV", "C");
    amount = fieldColumn("Összeg", "OSSZEG", "N");
    descriptor = arr({arr({Value("VEVO"), Value("Vevők listája")})});
  }
  void TearDown() override {
    sums_.reset();
    boxes_.reset();
    ListRunTest::TearDown();
  }
  // LISTAZ with its arguments; nPage and xJob passed by reference come back in them.
  void listaz(std::vector<Value> argv) {
    argv.resize(17);
    rt::callFunction("LISTAZ", rt::Args(std::span<Value>(argv)));
    nPageBack = argv[16];
    jobBack = argv[14];
  }
  // A work table of the listed table's records: record number, then the key fields.
  int workTable(const std::vector<std::vector<Value>>& rows, int keys) {
    static int n = 0;
    std::vector<table::FieldDef> fields = {{"REKSZAM", 'N', 6, 0}};
    for (int k = 1; k <= keys; ++k) fields.push_back({"K" + std::to_string(k), 'C', 4, 0});
    const int keep = table::workAreas().current();
    const int area = makeTable("WDTEST" + std::to_string(++n), fields, rows);
    table::workAreas().select(keep);
    return area;
  }
  static Value hookValue(const char* n) {
    Value v;
    return rt::findVar(n, v) ? v : Value();
  }
  void expectSettingsBack() {
    EXPECT_EQ(rt::publics::get("SMSor_Lap").numberOr(0), 60);
    EXPECT_TRUE(rt::publics::get("SMDbOssz").logicalOr(false));
    EXPECT_FALSE(rt::publics::get("SMGrafic").logicalOr(true));
    EXPECT_EQ(rt::publics::get("SMnSorem").numberOr(0), 1);
    EXPECT_EQ(print::PrinterDevice::printFile(), "LPT1");
  }

  struct Box {
    std::string title;
    std::vector<std::string> items;
  };
  std::vector<Box> boxes;
  int boxAnswer = 1;
  std::vector<std::string> sumCalls;
  std::vector<double> grandTotals;
  bool onlyTotalsFlag = false;
  int listed = 0;
  Value name, amount, descriptor, nPageBack, jobBack;
  // What reached the printer, as text (the printer gets code page 852).
  std::string printed() { return rt::toUtf8(written(), rt::CodePage::Cp852); }

  std::unique_ptr<StandIn> boxes_, sums_;
};

TEST_F(ListazTest, ListTypesOfferedByOutputAndACancelledChoicePutsEverythingBack) {
  boxAnswer = 0;
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "A nyomtatott lista típusa");
  EXPECT_EQ(boxes[0].items, (std::vector<std::string>{"Részösszeg nélküli", "Részösszegekkel I.",
                                                      "Részösszegekkel II.", "Csak részösszegek"}));
  EXPECT_EQ(printed(), "");
  expectSettingsBack();

  // A table output offers no page-per-group and no subtotals-only list.
  boxes.clear();
  rt::PrivateScope scope;
  scope.declare("SMDBFGEN", Value(true));
  scope.declare("SMDBFNEV", Value("VEVOK"));
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount})});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].items, (std::vector<std::string>{"Részösszeg nélküli", "Részösszegekkel"}));
  expectSettingsBack();
}

TEST_F(ListazTest, PrintedListRowsTotalAndCountLine) {
  const Value titleAdd(rt::CodeBlock::fromFunction([](rt::Args) { return Value(" 2024"); }));
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount}), {}, {}, {}, Value(1), {}, {}, {},
          titleAdd});
  const std::string out = printed();
  EXPECT_NE(out.find("Vevők listája 2024"), std::string::npos);
  EXPECT_EQ(descriptor.asArray()->at(1).asArray()->at(2).asString(), "Vevők listája") << "the shared descriptor keeps its title";
  EXPECT_TRUE(boxes.empty()) << "the caller gave the list type";
  EXPECT_NE(out.find("Cég Kft."), std::string::npos);
  EXPECT_NE(out.find("Vevők listája"), std::string::npos);
  EXPECT_NE(out.find("Kiss"), std::string::npos);
  EXPECT_NE(out.find("Kovács"), std::string::npos);
  EXPECT_NE(out.find("Db:3"), std::string::npos);
  ASSERT_EQ(grandTotals.size(), 1u);
  EXPECT_DOUBLE_EQ(grandTotals[0], 1344.75);
  EXPECT_EQ(sumCalls, std::vector<std::string>{"total"});
  EXPECT_EQ(table::workAreas().area(listed)->recNo(), 1u) << "the table is back on its record";
  expectSettingsBack();
}

TEST_F(ListazTest, DelimitedTextIsCsvForSemicolonsWithDecimalCommas) {
  rt::PrivateScope scope;
  scope.declare("TFileName", Value("VEVOLIST"));
  scope.declare("SMTabChar", Value(";"));
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount}), {}, {}, {}, Value(1), {}, {},
          {}, {}, arr({Value(), Value("999,999.99")})});
  std::string bytes;
  ASSERT_TRUE(rt::readFile(file("VEVOLIST.CSV"), bytes));
  EXPECT_FALSE(fs::exists(file("VEVOLIST.TXT")));
  const std::string text = rt::toUtf8(bytes, rt::CodePage::Cp1250);
  EXPECT_NE(text.find("Kiss;1234,50;\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Kovács;100,00;\r\n"), std::string::npos) << text;
  EXPECT_NE(bytes.find("Kov\xE1" "cs"), std::string::npos) << "Windows-1250 bytes";
  EXPECT_EQ(count(text, "\r\n"), count(text, "\n"));
  EXPECT_TRUE(sumCalls.empty()) << "a text file has no total rows";
  EXPECT_EQ(printed().find("Kiss"), std::string::npos) << "nothing of it reaches the printer";
  expectSettingsBack();

  // Without a separator the tab, and ".TXT".
  scope.declare("SMTabChar", Value(""));
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name}), {}, {}, {}, {}, Value(1)});
  ASSERT_TRUE(rt::readFile(file("VEVOLIST.TXT"), bytes));
  EXPECT_NE(bytes.find("Kiss\t\r\n"), std::string::npos) << bytes;
}

TEST_F(ListazTest, DelimitedTextQuotesTheValuesThatWouldSplitARow) {
  const struct {
    const char* value;
    const char* field;  // as the row holds it, followed by the separator
  } cases[] = {
      {"Kiss; Nagy Bt.", "\"Kiss; Nagy Bt.\";"},
      {"\"Extra\" Kft.", "\"\"\"Extra\"\" Kft.\";"},
      {"Első\r\nsor", "\"Első\r\nsor\";"},
      {"Egy\nsor", "\"Egy\nsor\";"},
      {"Sima Bt.", "Sima Bt.;"},
  };
  std::vector<std::vector<Value>> rows;
  for (const auto& c : cases) rows.push_back({Value(c.value), Value(1.5, 2)});
  const int area = makeTable("PARTNEV", {{"NEV", 'C', 20, 0}, {"OSSZEG", 'N', 10, 2}}, rows);
  rt::PrivateScope scope;
  scope.declare("TFileName", Value("PARTLIST"));
  scope.declare("SMTabChar", Value(";"));
  listaz({descriptor, Value(area), Value("Cég Kft."), arr({name, amount}), {}, {}, {}, {}, Value(1), {}, {}, {}, {},
          arr({Value(), Value("999,999.99")})});
  std::string bytes;
  ASSERT_TRUE(rt::readFile(file("PARTLIST.CSV"), bytes));
  const std::string text = rt::toUtf8(bytes, rt::CodePage::Cp1250);
  for (const auto& c : cases)
    EXPECT_NE(text.find(std::string("\r\n") + c.field + "1,50;\r\n"), std::string::npos) << c.value << "\n" << text;
  // With a comma between the fields (a ".TXT" file) the decimal comma is quoted too.
  scope.declare("SMTabChar", Value(","));
  listaz({descriptor, Value(area), Value("Cég Kft."), arr({name, amount}), {}, {}, {}, {}, Value(1), {}, {}, {}, {},
          arr({Value(), Value("999,999.99")})});
  ASSERT_TRUE(rt::readFile(file("PARTLIST.TXT"), bytes));
  EXPECT_NE(rt::toUtf8(bytes, rt::CodePage::Cp1250).find("\r\nSima Bt.,\"1,50\",\r\n"), std::string::npos) << bytes;
}

TEST_F(ListazTest, TheSpreadsheetHoldsAComputedTextWholeWhateverRecordComesFirst) {
  const std::string drive = work_ + "/";
  StandIn temp("C_TEMPDIR", [drive](rt::Args) { return Value(drive); });
  // The first record listed has the shortest name.
  const int area = makeTable("HOSSZ", {{"NEV", 'C', 20, 0}, {"OSSZEG", 'N', 10, 2}},
                             {{Value("Kiss"), Value(1, 2)}, {Value("Kovács Ödön"), Value(2, 2)}, {Value("Nagy"), Value(3, 2)}});
  listaz({descriptor, Value(area), Value("Cég"), arr({name, amount}), {}, {}, {}, {}, Value(1), Value(24)});
  std::string made;
  for (const auto& e : fs::directory_iterator(report::workDrive()))
    if (e.path().extension() == ".xlsx") made = e.path().stem().string();
  ASSERT_FALSE(made.empty());
  office::SheetData s;
  ASSERT_EQ(office::readFirstSheet(report::workDrive() + made + ".xlsx", s), "");
  EXPECT_EQ(s.at(1, 0).text, "Kiss");
  EXPECT_EQ(s.at(2, 0).text, "Kovács Ödön");
  EXPECT_DOUBLE_EQ(s.at(3, 1).number, 3);
}

TEST_F(ListazTest, TotalledKeyLevelsGivenOrAsked) {
  const int work = workTable({{Value(1), Value("A"), Value("1"), Value("x"), Value("p")},
                              {Value(2), Value("A"), Value("1"), Value("x"), Value("q")},
                              {Value(3), Value("B"), Value("1"), Value("x"), Value("p")}},
                             4);
  table::WorkArea::IndexCreate ic;
  ic.bagPath = file("WITEST.ntx");
  ic.keyText = "K1+K2+K3+K4";
  table::workAreas().area(work)->createIndex(ic);
  table::workAreas().area(work)->goTop();
  int levels = -1;
  bool chosen = false;
  StandIn sums("LSTSUMIR", [&](rt::Args a) {
    levels = ctx().keys.nKeyLevels;
    chosen = ctx().keys.lLevelsChosen;
    if (!a[3].logicalOr(false)) report::KULCSGEN(static_cast<int>(a[1].numberOr(0)), false);
    return Value();
  });
  listaz({descriptor, Value(work), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(2), Value(3)});
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(levels, 3);
  EXPECT_TRUE(chosen);

  // Asked for (the key 14): one choice per sort key; the user takes two.
  boxAnswer = 2;
  table::workAreas().area(work)->goTop();
  listaz({descriptor, Value(work), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(2), Value(true)});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Összegzés típus");
  EXPECT_EQ(boxes[0].items, (std::vector<std::string>{"Összegző kulcsok száma 1", "Összegző kulcsok száma 2",
                                                      "Összegző kulcsok száma 3", "Összegző kulcsok száma 4"}));
  EXPECT_EQ(levels, 2);
  EXPECT_TRUE(chosen);
  boxes.clear();

  // Asked for, with one sort key: nothing to ask.
  const int one = workTable({{Value(1), Value("A")}, {Value(3), Value("B")}}, 1);
  table::WorkArea::IndexCreate ic1;
  ic1.bagPath = file("WITEST1.ntx");
  ic1.keyText = "K1";
  table::workAreas().area(one)->createIndex(ic1);
  table::workAreas().area(one)->goTop();
  listaz({descriptor, Value(one), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(2), Value(true)});
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(levels, 1);
}

TEST_F(ListazTest, DeletedWorkRowsAreSkippedAndDeletedRecordsMarkedButNotSummed) {
  const int work = workTable({{Value(1)}, {Value(2)}, {Value(3)}}, 0);
  for (const auto& [area, rec] : std::vector<std::pair<int, uint32_t>>{{work, 3}, {listed, 2}}) {
    table::WorkArea& a = *table::workAreas().area(area);
    a.goTo(rec);
    ASSERT_TRUE(a.dbrlock(rec));
    a.deleteRecord();
    a.dbrunlock(rec);
  }
  table::workAreas().area(work)->goTop();
  rt::currentTask().settings.deleted = false;
  listaz({descriptor, Value(work), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(1)});
  rt::currentTask().settings.deleted = true;
  const std::string out = printed();
  EXPECT_EQ(out.find("Kovács"), std::string::npos) << "the deleted work row is not listed";
  EXPECT_NE(out.find("Db:2"), std::string::npos);
  ASSERT_EQ(count(out, " T!"), 1u);
  EXPECT_LT(out.find("Nagy"), out.find(" T!"));
  ASSERT_EQ(grandTotals.size(), 1u);
  EXPECT_DOUBLE_EQ(grandTotals[0], 1234.5);
}

TEST_F(ListazTest, PageNumberRunsOnWithoutAFormFeedAndRestartsWithOne) {
  // Without the opening form feed the list goes on on the page of the one before: 5 stays 5.
  listaz({descriptor, Value(listed), Value("Cég"), arr({name}), {}, {}, arr({Value(false), Value(false)}), {}, {}, {}, {},
          {}, {}, {}, {}, {}, Value(5)});
  EXPECT_EQ(nPageBack.numberOr(0), 5);
  listaz({descriptor, Value(listed), Value("Cég"), arr({name}), {}, {}, arr({Value(true), Value(true)}), {}, {}, {}, {}, {},
          {}, {}, {}, {}, Value(5)});
  EXPECT_EQ(nPageBack.numberOr(0), 1);
  listaz({descriptor, Value(listed), Value("Cég"), arr({name}), {}, {}, arr({Value(false), Value(true)}), {}, {}, {}, {},
          {}, {}, {}, {}, {}, Value("x")});
  EXPECT_TRUE(nPageBack.isNumeric());
  EXPECT_EQ(nPageBack.numberOr(-1), 0) << "a page number that is not a number starts from 0";
}

TEST_F(ListazTest, OnlyTotalsPrintsNoRowsAndSumsTheValues) {
  rt::PrivateScope scope;
  scope.declare("SMCSAKVEG", Value(true));
  listaz({descriptor, Value(listed), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(1)});
  const std::string out = printed();
  EXPECT_EQ(out.find("Kiss"), std::string::npos);
  ASSERT_EQ(grandTotals.size(), 1u);
  EXPECT_DOUBLE_EQ(grandTotals[0], 1344.75);
  EXPECT_TRUE(onlyTotalsFlag);
}

TEST_F(ListazTest, SubtotalsOnlyListCountsRecordsAndGroups) {
  // 12 records in 3 groups of a work table sorted by one key.
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back({Value(1 + (i - 1) % 3), Value(std::string(1, static_cast<char>('A' + (i - 1) / 4)))});
  const int work = workTable(rows, 1);
  table::WorkArea::IndexCreate ic;
  ic.bagPath = file("WITEST4.ntx");
  ic.keyText = "K1";
  table::workAreas().area(work)->createIndex(ic);
  table::workAreas().area(work)->goTop();
  rt::PrivateScope scope;
  scope.declare("aSortField", arr({Value(2)}));
  listaz({descriptor, Value(work), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(4)});
  const std::string out = printed();
  EXPECT_NE(out.find("Db:12/3"), std::string::npos) << out;
  EXPECT_EQ(count(out, "Kiss"), 0u) << "no record rows";
}

TEST_F(ListazTest, SubtotalsOnlyOfTheTableItselfShowItsKeyField) {
  sums_.reset();
  const Value full = arr({arr({Value("VEVO"), Value("Vevők listája")}), arr({Value("Név"), Value("Vevőkód"), Value("Összeg")}),
                          arr({Value("Név"), Value("Kód"), Value("Összeg")})});
  listaz({full, Value(listed), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(4)});
  const std::string out = printed();
  EXPECT_NE(out.find("Kód"), std::string::npos) << out;  // the key field's heading
  EXPECT_NE(out.find("Db:3/2"), std::string::npos) << out;
  EXPECT_EQ(out.find("Kiss"), std::string::npos);
}

TEST_F(ListazTest, PageHeadingsOfTypeThreeFollowTheGivenKeyLevels) {
  const int work = workTable({{Value(1), Value("A"), Value("1")},
                              {Value(2), Value("A"), Value("2")},
                              {Value(3), Value("B"), Value("1")}},
                             2);
  table::WorkArea::IndexCreate ic;
  ic.bagPath = file("WITEST3.ntx");
  ic.keyText = "K1+K2";
  table::workAreas().area(work)->createIndex(ic);
  for (const auto& [pageKeys, pages] : std::vector<std::pair<Value, size_t>>{{Value(1), 2}, {Value(), 3}}) {
    table::workAreas().area(work)->goTop();
    written();
    print::PrinterDevice::close();
    fs::remove(out_);
    print::PrinterDevice::setPrintFile("LPT1");
    listaz({descriptor, Value(work), Value("Cég Kft."), arr({name, amount}), arr({amount}), {}, {}, {}, Value(3), {}, {},
            pageKeys});
    EXPECT_EQ(count(printed(), "Cég Kft."), pages) << (pageKeys.isNil() ? "every level" : "the first level");
  }
}

TEST_F(ListazTest, EscAnsweredWithStopEndsTheListWithItsNote) {
  StandIn ask("RMESSAGEBOX", [](rt::Args a) {
    return Value(a[3].stringOr("").find("kilép") != std::string::npos ? "K" : "N");
  });
  // Esc is pressed while the first row prints (the row-emphasis hook runs for every row).
  rt::PrivateScope scope;
  int rows = 0;
  scope.declare("L_PrnVezS", Value(rt::CodeBlock::fromFunction([&rows](rt::Args) {
    if (++rows == 1) {
      gui::clearEvents();
      gui::postKey(rt::currentTask(), 27);
    }
    return Value(false);
  })));
  listaz({descriptor, Value(listed), Value("Cég"), arr({name}), {}, {}, {}, {}, Value(1)});
  const std::string out = printed();
  EXPECT_NE(out.find("Megszakított lista"), std::string::npos);
  EXPECT_NE(out.find("Db:1"), std::string::npos);
  EXPECT_EQ(out.find("Nagy"), std::string::npos);
}

TEST_F(ListazTest, SpreadsheetOfTheCtrlXKeyLandsOnTheWorkDrive) {
  const std::string drive = work_ + "/";
  StandIn temp("C_TEMPDIR", [drive](rt::Args) { return Value(drive); });
  ASSERT_EQ(report::workDrive(), drive);
  // Given up at the list type: the claimed name is given back, nothing is left.
  boxAnswer = 0;
  listaz({descriptor, Value(listed), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, {}, Value(24)});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(fs::is_empty(drive));
  listaz({descriptor, Value(listed), Value("Cég"), arr({name, amount}), arr({amount}), {}, {}, {}, Value(1), Value(24)});
  std::string made;
  for (const auto& e : fs::directory_iterator(report::workDrive()))
    if (e.path().extension() == ".xlsx") made = e.path().stem().string();
  ASSERT_TRUE(std::regex_match(made, std::regex("IW[0-9]{6}[A-Z]?"))) << made;
  const std::string sheet = report::workDrive() + made + ".xlsx";
  EXPECT_FALSE(fs::exists(report::workDrive() + made + ".DBF"));
  office::SheetData s;
  ASSERT_EQ(office::readFirstSheet(sheet, s), "");
  EXPECT_EQ(s.at(1, 0).text, "Kiss");
  EXPECT_DOUBLE_EQ(s.at(3, 1).number, 100);
  EXPECT_EQ(printed().find("Kiss"), std::string::npos);
  expectSettingsBack();
}

TEST_F(ListazTest, APdfNamedByTheCallerIsWrittenWithoutAskingAnything) {
  int asked = 0;
  setSaveDialog([&](const SaveDialogRequest&) {
    ++asked;
    return std::optional<std::string>();
  });
  const std::string pdf = file("vevok.pdf");
  {
    rt::PrivateScope scope;
    scope.declare("aPrFilePar", arr({Value(pdf), Value(true), Value(1)}));
    scope.declare("lPdfNNemKPT", Value(true));
    listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount})});
    EXPECT_TRUE(hookValue("aPrFilePar").isNil()) << "the run consumes it";
  }
  setSaveDialog({});
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(boxes.empty()) << "the list type came with the file name";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = print::test::pdfText(pdf).toStdString();
  EXPECT_NE(text.find("Cég Kft."), std::string::npos);
  EXPECT_NE(text.find("Kovács"), std::string::npos);
  EXPECT_NE(text.find("Db:3"), std::string::npos);
  EXPECT_EQ(sumCalls, std::vector<std::string>{"total"});
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  expectSettingsBack();
}

TEST_F(ListazTest, ThreeRunsMakeOneDocument) {
  const std::string pdf = file("harom.pdf");
  int asked = 0;
  setSaveDialog([&](const SaveDialogRequest&) {
    ++asked;
    return std::optional<std::string>(pdf);
  });
  rt::publics::set("SMPdf", Value(true));
  rt::PrivateScope scope;
  scope.declare("lPdfNNemKPT", Value(true));
  Value page(0);
  const std::vector<std::pair<const char*, Value>> runs = {{"Első lista", arr({Value(true), Value(false)})},
                                                           {"Második lista", arr({Value(false), Value(false)})},
                                                           {"Harmadik lista", arr({Value(false), Value(true)})}};
  for (const auto& [title, feed] : runs) {
    table::workAreas().area(listed)->goTop();
    listaz({arr({arr({Value("VEVO"), Value(title)})}), Value(listed), Value("Cég Kft."), arr({name, amount}), {}, {}, feed,
            {}, {}, {}, {}, {}, {}, {}, {}, {}, page});
    page = nPageBack;
    EXPECT_EQ(asked, std::string(title) == "Harmadik lista" ? 1 : 0) << "only the last run ends the document";
  }
  setSaveDialog({});
  EXPECT_EQ(page.numberOr(0), 1);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(print::test::pdfPageCount(pdf), 1);
  const std::string text = print::test::pdfText(pdf).toStdString();
  for (const char* t : {"Első lista", "Második lista", "Harmadik lista"}) EXPECT_NE(text.find(t), std::string::npos) << t;
  EXPECT_TRUE(report::listState().oJobPrint.isNil());
  EXPECT_TRUE(rt::publics::get("SMPdf").logicalOr(false));
}

TEST_F(ListazTest, GroupSubtotalsAndGrandTotalOnPaper) {
  sums_.reset();  // the report generator's own sum rows
  listaz({descriptor, Value(listed), Value("Cég Kft."), arr({name, amount}), arr({amount}), {}, {}, {}, Value(2)});
  const std::string out = printed();
  const std::regex groupA(R"(1,?244\.75)"), groupB(R"(100\.00)"), total(R"(1,?344\.75)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, groupA)) << out;
  const size_t a = static_cast<size_t>(m.position());
  ASSERT_TRUE(std::regex_search(out, m, total)) << out;
  const size_t t = static_cast<size_t>(m.position());
  EXPECT_LT(out.find("Nagy"), a) << "group A's subtotal after its rows";
  EXPECT_LT(a, out.find("Kovács")) << "and before group B";
  EXPECT_LT(out.find("Kovács"), t);
  EXPECT_NE(out.find("Db:3"), std::string::npos);
  expectSettingsBack();
}

}  // namespace
}  // namespace vab::test
