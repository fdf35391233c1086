// The count import: the scanner's export (lines, unrecognised codes, its backup under MENTES
// named by its own time, a repeated import refused, a backup that cannot be made keeping the
// export and the count as they were, a missing file) and workbooks (the column layout file, key
// types, a damaged workbook, a family of workbooks).
#include <sys/stat.h>
#include <utime.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <ctime>

#include "platform/office/xlsx_sheet.h"
#include "stock/stocktaking/import.h"
#include "stock/stocktaking/lists/count_lists_fixture.h"

namespace vab::testing {
namespace {

using namespace stock::count;
using office::SheetCell;
namespace fs = std::filesystem;

class LstCountImport : public LstCountTest {
 protected:
  // The scanner's codes are resolved by the program's own barcode look-up over the barcode table.
  void extraTables() override {
    LstCountTest::extraTables();
    makeCatalogueTable("EAN", (data_ / "EAN.DBF").string());
  }
  void SetUp() override {
    LstCountTest::SetUp();
    makeCount(1);
    // 12345 and 555 are known barcodes.
    seed("ean", {{{"ARUKOD", Value("A-100")}, {"EANKOD", Value::number(12345)}, {"EANMENNY", Value::number(1, 3)}},
                 {{"ARUKOD", Value("B-200")}, {"EANKOD", Value::number(555)}, {"EANMENNY", Value::number(1, 3)}}});
    ASSERT_TRUE(rt::publics::get("lVanEan").logicalOr(false));
    sample_ = rt::publics::get("A_KULCS");
  }
  void TearDown() override {
    rt::unregisterFunction("LFOGASZ");
    rt::publics::set("A_KULCS", sample_);
    LstCountTest::TearDown();
  }

  fs::path scannerDir() const { return data_ / "ZEBEXROL"; }
  // The scanner's export with its time of last change 2024-03-15 10:07 local time.
  fs::path export_(const std::string& text) {
    fs::create_directories(scannerDir());
    const fs::path p = scannerDir() / "LELTAR.TXT";
    std::ofstream(p.string(), std::ios::binary) << text;
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 15;
    tm.tm_hour = 10;
    tm.tm_min = 7;
    tm.tm_sec = 42;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    utimbuf times{t, t};
    ::utime(p.c_str(), &times);
    return p;
  }
  fs::path backup() const { return scannerDir() / "MENTES" / "LELTAR_20240315_1007.TXT.TXT"; }
  static std::string text(const fs::path& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path book(const std::string& name, const std::vector<std::vector<SheetCell>>& rows) {
    const fs::path p = data_ / name;
    EXPECT_EQ(office::writeSheetWorkbook(p.string(), "Munka1", rows), "");
    return p;
  }
  static std::vector<std::string> rowsOf(const Value& rows) {
    std::vector<std::string> r;
    if (!rows.isArray()) return r;
    for (const Value& row : rows.asArray()->items) {
      const Value a = row.asArray()->at(1);
      r.push_back((a.isNumeric() ? rt::fixedText(a.numberOr(0), 0) : "'" + a.stringOr("") + "'") + " " +
                  rt::fixedText(row.asArray()->at(2).numberOr(0), 3));
    }
    return r;
  }
  static SheetCell n(double v) { return SheetCell::num(v); }
  static SheetCell t(const char* s) { return SheetCell::str(s); }

  Value sample_;
};

TEST_F(LstCountImport, ScannerExportIntoTheCountThenMovedUnderItsBackupName) {
  const std::string content = "12345,3\r\n12345 2\r\n555,  2.5;x\r\n99999,1\r\n12345,2,9\r\n555,7";
  const fs::path p = export_(content);
  answers = {"N"};
  LELTOLV(Value("T"), Value("T"));
  EXPECT_EQ(countRows(), (std::vector<std::string>{"A-100 3.000#1", "B-200 2.500#2", "A-100 2.000#3"}))
      << "a line without a comma is skipped, one without its line end is not read, the same code twice makes two lines";
  const std::string unknown = (scannerDir() / "_LELTAR.TXT").string();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Feldolgozott adatsor: 3 db.|Nem értelmezhető vonalkód: 1 db.|Ld.:" + unknown + "|Megtekinti a tartalmát ?");
  EXPECT_EQ(text(unknown), "99999,1\r\n");
  EXPECT_FALSE(fs::exists(p)) << "the export is gone from the scanner folder";
  EXPECT_EQ(text(backup()), content) << "and lives on under MENTES, named by its own date and minute";
  EXPECT_EQ(linesFileNow(), "LELTAR");

  // The same export again (the scanner wrote it in the same minute): refused, nothing changes.
  export_(content);
  boxes.clear();
  LELTOLV(Value("T"), Value("T"));
  EXPECT_EQ(boxes, (std::vector<std::string>{"A leltár feldolgozása már megtörtént,|nem ismételhető !", "Nincs feldolgozandó adat !"}));
  EXPECT_EQ(countRecords(), 3u);
  EXPECT_TRUE(fs::exists(p));
}

TEST_F(LstCountImport, ExportStaysWhenItsBackupCannotBeMade) {
  // A plain file where the backup folder should be.
  const fs::path p = export_("12345,3\r\n");
  std::ofstream((scannerDir() / "MENTES").string()) << "x";
  LELTOLV(Value("T"), Value("T"));
  EXPECT_EQ(countRecords(), 0u) << "nothing imported: a second run after the folder is fixed imports it once";
  EXPECT_EQ(text(p), "12345,3\r\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("A leltár állomány mentése nem sikerült: " + backup().string(), 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("Az állomány a helyén marad"), std::string::npos);
  // Fixed: the import goes through.
  fs::remove(scannerDir() / "MENTES");
  boxes.clear();
  LELTOLV(Value("T"), Value("T"));
  EXPECT_EQ(countRows(), std::vector<std::string>{"A-100 3.000#1"});
  EXPECT_EQ(boxes, std::vector<std::string>{"Feldolgozott adatsor: 1 db."});
}

TEST_F(LstCountImport, NothingToImportLeavesCountAndExportAlone) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> said;
  } cases[] = {
      {"no export", [] {}, {"Nem található a leltár állomány: " + (data_ / "ZEBEXROL" / "LELTAR.TXT").string(), "Nincs feldolgozandó adat !"}},
      {"lines ended by line feed alone", [this] { export_("12345,3\n12345,4\n"); }, {"Nincs feldolgozandó adat !"}},
      {"no count to import into", [this] {
         export_("12345,3\r\n");
         fs::remove(data_ / "LEL40315.DBF");
       }, {"Nincs leltár kijelölve !"}},
      {"no barcode look-up", [this] {
         export_("12345,3\r\n");
         rt::unregisterFunction("VKKeresU");
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scannerDir());
    makeCount(1);
    boxes.clear();
    c.plant();
    const bool there = fs::exists(scannerDir() / "LELTAR.TXT");
    LELTOLV(Value("T"), Value("T"));
    if (!c.said.empty()) {
      EXPECT_EQ(boxes, c.said);
    } else {
      EXPECT_FALSE(boxes.empty()) << "a missing look-up is named";
    }
    EXPECT_EQ(fs::exists(scannerDir() / "LELTAR.TXT"), there);
    EXPECT_FALSE(fs::exists(backup()));
    if (fs::exists(data_ / "LEL40315.DBF")) {
      EXPECT_EQ(countRecords(), 0u);
    }
    EXPECT_EQ(linesFileNow(), "LELTAR");
  }
}

TEST_F(LstCountImport, NamesOfTheFilesBesideAnExport) {
  EXPECT_EQ(unrecognisedFileName("/d/ZEBEXROL/LELTAR.TXT"), "/d/ZEBEXROL/_LELTAR.TXT");
  EXPECT_EQ(unrecognisedFileName("/d/in/leltar.txt"), "/d/in/_LELTAR.TXT") << "never the source's own name";
  const fs::path p = export_("");
  EXPECT_EQ(scannerBackupPath(p.string()), backup().string());
  EXPECT_EQ(scannerBackupPath((scannerDir() / "NINCS.TXT").string()), "");
}

TEST_F(LstCountImport, WorkbookRowsByTheColumnLayout) {
  const fs::path plain = book("L.xlsx", {{t("Cikkszám"), t(""), t("Mennyiség")},
                                         {t("A-100"), t("x"), n(4)},
                                         {n(123), SheetCell{}, n(2.5)},
                                         {t("B-200"), SheetCell{}, t("5")},
                                         {t("C-300"), SheetCell{}, n(0)},
                                         {SheetCell{}, SheetCell{}, n(9)}});
  EXPECT_EQ(rowsOf(readCountSheet(plain.string())),
            (std::vector<std::string>{"'A-100         ' 4.000", "'123           ' 2.500", "'C-300         ' 0.000"}))
      << "the heading and a text quantity are skipped, a quantity 0 is a line, a number key is written as text";

  // Columns B and E from row 2; a layout line of 0 or text keeps its default.
  const fs::path wide = book("W.xlsx", {{t("x"), t("A-100"), SheetCell{}, SheetCell{}, n(1)},
                                        {t("x"), t("B-200"), SheetCell{}, SheetCell{}, n(2)},
                                        {t("x"), t("C-300"), n(7), SheetCell{}, n(3)}});
  std::ofstream((data_ / "LELTOSZL.TXT").string(), std::ios::binary) << "2\r\n5\r\n2\r\n";
  EXPECT_EQ(rowsOf(readCountSheet(wide.string())), (std::vector<std::string>{"'B-200         ' 2.000", "'C-300         ' 3.000"}));
  std::ofstream((data_ / "LELTOSZL.TXT").string(), std::ios::binary) << "0\r\nabc\r\n2\r\n";
  EXPECT_EQ(rowsOf(readCountSheet(wide.string())), (std::vector<std::string>{"'x             ' 7.000"}));
  // A quantity column beyond L cannot be read.
  std::ofstream((data_ / "LELTOSZL.TXT").string(), std::ios::binary) << "1\r\n13\r\n";
  boxes.clear();
  EXPECT_TRUE(readCountSheet(wide.string()).isNil());
  EXPECT_EQ(boxes.size(), 1u);
  fs::remove(data_ / "LELTOSZL.TXT");

  // Key types: a numeric sample reads "00123" as 123; a text sample of width 10 pads to 10.
  const fs::path keys = book("K.xlsx", {{t("00123"), SheetCell{}, n(1)}, {n(123.4), SheetCell{}, n(2)}});
  rt::publics::set("A_KULCS", Value(0));
  EXPECT_EQ(rowsOf(readCountSheet(keys.string())), (std::vector<std::string>{"123 1.000", "123 2.000"}));
  rt::publics::set("A_KULCS", Value(rt::space(10)));
  EXPECT_EQ(rowsOf(readCountSheet(keys.string())), (std::vector<std::string>{"'00123     ' 1.000", "'123       ' 2.000"}));
}

TEST_F(LstCountImport, DamagedWorkbookIsNamedAndNothingChanges) {
  const fs::path bad = data_ / "ROSSZ.xlsx";
  std::ofstream(bad.string(), std::ios::binary) << "PK\x03\x04 not a workbook";
  boxes.clear();
  EXPECT_TRUE(readCountSheet(bad.string()).isNil());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("A munkafüzet nem olvasható: ROSSZ.xlsx|", 0), 0u) << boxes[0];

  // Through the menu entry and its dialog: the damaged workbook, then a good one.
  const fs::path good = book("JO.xlsx", {{t("A-100"), SheetCell{}, n(6)}});
  for (const fs::path& chosen : {bad, good}) {
    boxes.clear();
    auto th = gui::test::startThread([] { LELTOLV(Value(), Value()); });
    ASSERT_TRUE(gui::test::pumpUntil([] { return qobject_cast<QFileDialog*>(gui::activeStandardDialog()) != nullptr; }, 20000));
    auto* d = qobject_cast<QFileDialog*>(gui::activeStandardDialog());
    EXPECT_EQ(d->nameFilters().join("|").toStdString(), "Excel (*.xls *.xlsx)");
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(chosen.string()));
    static_cast<QDialog*>(d)->done(QDialog::Accepted);
    ASSERT_TRUE(gui::test::waitThreadEnd(*th, 20000));
    if (chosen == bad) {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0].rfind("A munkafüzet nem olvasható: ROSSZ.xlsx|", 0), 0u) << boxes[0];
      EXPECT_EQ(boxes[1], "Nincs feldolgozandó adat !");
      EXPECT_EQ(countRecords(), 0u);
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{"Feldolgozott adatsor: 1 db."});
      EXPECT_EQ(countRows(), std::vector<std::string>{"A-100 6.000#1"});
    }
  }
}

// A text file of codes chosen in the dialog (not the scanner's own export): its lines go into the
// count and the file stays where it is, without a backup.
TEST_F(LstCountImport, TextFileChosenInTheDialog) {
  const fs::path file = data_ / "POLC3.TXT";
  const std::string content = "12345,3\r\n555,2.5\r\n";
  std::ofstream(file.string(), std::ios::binary) << content;
  auto th = gui::test::startThread([] { LELTOLV(Value("T"), Value()); });
  ASSERT_TRUE(gui::test::pumpUntil([] { return qobject_cast<QFileDialog*>(gui::activeStandardDialog()) != nullptr; }, 20000));
  auto* d = qobject_cast<QFileDialog*>(gui::activeStandardDialog());
  EXPECT_EQ(d->nameFilters().join("|").toStdString(), "Leltár (*.TXT *.txt)");
  auto* name = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(file.string()));
  static_cast<QDialog*>(d)->done(QDialog::Accepted);
  ASSERT_TRUE(gui::test::waitThreadEnd(*th, 20000));
  EXPECT_EQ(boxes, std::vector<std::string>{"Feldolgozott adatsor: 2 db."});
  EXPECT_EQ(countRows(), (std::vector<std::string>{"A-100 3.000#1", "B-200 2.500#2"}));
  EXPECT_EQ(text(file), content) << "a file the clerk chose is only read";
  EXPECT_FALSE(fs::exists(data_ / "MENTES"));
  EXPECT_EQ(linesFileNow(), "LELTAR");

  // The dialog left without a choice: said so, nothing written.
  boxes.clear();
  auto again = gui::test::startThread([] { LELTOLV(Value("T"), Value()); });
  ASSERT_TRUE(gui::test::pumpUntil([] { return qobject_cast<QFileDialog*>(gui::activeStandardDialog()) != nullptr; }, 20000));
  static_cast<QDialog*>(qobject_cast<QFileDialog*>(gui::activeStandardDialog()))->done(QDialog::Rejected);
  ASSERT_TRUE(gui::test::waitThreadEnd(*again, 20000));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Nincs feldolgozandó adat !");
  EXPECT_EQ(countRecords(), 2u);
}

TEST_F(LstCountImport, FamilyOfWorkbooksByTheNumberEndingTheirNames) {
  const fs::path dir = data_ / "KONYVEK";
  fs::create_directories(dir);
  for (const auto& [name, qty] : std::vector<std::pair<std::string, double>>{{"LELT1.xlsx", 1}, {"LELT2.xlsx", 2}, {"LELTA.xlsx", 3}}) {
    EXPECT_EQ(office::writeSheetWorkbook((dir / name).string(), "Munka1", {{t("A-100"), SheetCell{}, n(qty)}}), "");
  }
  const Value family = readCountSheets((dir / "LELT1.xlsx").string());
  ASSERT_TRUE(family.isArray());
  ASSERT_EQ(family.asArray()->size(), 3u) << "three files match LELT*.xlsx";
  EXPECT_EQ(rowsOf(family.asArray()->at(1)), std::vector<std::string>{"'A-100         ' 1.000"});
  EXPECT_EQ(rowsOf(family.asArray()->at(2)), std::vector<std::string>{"'A-100         ' 2.000"});
  EXPECT_TRUE(family.asArray()->at(3).isNil()) << "LELTA has no number";
}

}  // namespace
}  // namespace vab::testing
