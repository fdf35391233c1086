// The partner address sheet clean-up: where a town name ends, the name of the cleaned workbook,
// and the rows of an .xlsx and an .xls cleaned into "<name>m.xlsx", read back by another program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "master/partners/address_sheet.h"
#include "platform/gui/testdriver.h"
#include "platform/office/xls_fixture.h"
#include "platform/office/xls_sheet.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/registry.h"
#include "platform/table/python_reader.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using office::SheetCell;
using rt::Value;

TEST(AddressSheet, WhereTheTownNameEnds) {
  const struct {
    const char* text;
    int end;
  } cases[] = {{"Szeged Dugonics tér 2", 7}, {"KELDORFALVA, Fő utca 9", 12}, {"Pécs. Király u.", 5},
               {"Szentes,Ady4", 0},          {"Eger Széchenyi, 3", 5},      {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(partners::VANELVCHAR(Value(c.text)), c.end) << c.text;
}

TEST(AddressSheet, TheCleanedNameHasMBeforeTheExtensionOnly) {
  EXPECT_EQ(partners::cleanedWorkbookName("/adat/a.xls/partner.xls"), "/adat/a.xls/partnerm.xlsx");
  EXPECT_EQ(partners::cleanedWorkbookName("/adat/partner.xlsx"), "/adat/partnerm.xlsx");
}

SheetCell t(const char* s) { return SheetCell::str(s); }

// Column A keeps an identifier; C to H the two addresses.
const std::vector<std::vector<SheetCell>> kRows{
    {t("Az"), {}, t("Cím1"), t("Irsz1"), t("Utca1"), t("Cím2"), t("Irsz2"), t("Utca2")},
    {t("r1"), {}, t("1011 Budapest|Fő u. 1")},
    {t("r2"), {}, t("Pécs|76.21|Rákóczi út 2")},
    {t("r3"), {}, t("7500 Nagyatád|Kossuth 3"), {}, {}, t("K.FALVA, Fő utca 9")},
    {t("r4"), {}, t("7500 Nagyatád|Kossuth 3"), {}, {}, t("KÉLDÓ Petőfi u. 2")},
    {t("r5"), {}, t("7500 Nagyatád|Kossuth 3"), {}, {}, t("Szentes,Ady4"), {}, t("régi")},
    {t("r6"), {}, t("1011 Budapest|Fő u. 1"), {}, {}, t("1011 Budapest|Fő u. 1")},
    {t("r7"), {}, {}, t("marad"), {}, t("x y")},
    {t("r8"), {}, t("6720 Szeged|Kárász u. 1"), {}, {}, t("6721 Szeged Dugonics tér 2")},
};

// Columns C to H of each row as texts ("#" before a number).
const std::vector<std::vector<std::string>> kExpected{
    {"Cím1", "Irsz1", "Utca1", "Cím2", "Irsz2", "Utca2"},
    {"Budapest", "1011", "Fő u. 1", "", "", ""},
    {"Pécs", "7621", "Rákóczi út 2", "", "", ""},
    {"Nagyatád", "7500", "Kossuth 3", "KELDORFALVA", "#7531", "Fő utca 9"},
    {"Nagyatád", "7500", "Kossuth 3", "KELDORFALVA", "#7531", "Petőfi u. 2"},
    {"Nagyatád", "7500", "Kossuth 3", "Szentes,Ady4", "", "régi"},  // no blank: not split
    {"Budapest", "1011", "Fő u. 1", "Budapest", "1011", "Fő u. 1"},
    {"", "marad", "", "x y", "", ""},  // column C empty: left as it was
    {"Szeged", "6720", "Kárász u. 1", "Szeged", "6720", "Dugonics tér 2"},
};

std::string shown(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) {
    std::ostringstream o;
    o << "#" << c.number;
    return o.str();
  }
  return c.text;
}

class AddressWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = fs::temp_directory_path() / ("vab-partexp-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
  }
  void TearDown() override { fs::remove_all(dir_); }

  void expectCleaned(const fs::path& out) {
    office::SheetData s;
    ASSERT_EQ(office::readFirstSheet(out.string(), s), "");
    for (uint32_t r = 0; r < kExpected.size(); ++r) {
      std::vector<std::string> got;
      for (uint32_t c = 2; c < 8; ++c) got.push_back(shown(s.at(r, c)));
      EXPECT_EQ(got, kExpected[r]) << "row " << r;
      EXPECT_EQ(s.at(r, 0).text, kRows[r][0].text);
    }
  }

  fs::path dir_;
};

TEST_F(AddressWorkbook, AnXlsxIsCleanedIntoACopyThatAnotherProgramReads) {
  const fs::path in = dir_ / "partner.xlsx";
  ASSERT_EQ(office::writeSheetWorkbook(in.string(), "Munka1", kRows), "");
  const auto before = fs::file_size(in);
  ASSERT_EQ(partners::cleanAddressWorkbook(in.string()), "");
  expectCleaned(dir_ / "partnerm.xlsx");
  EXPECT_EQ(fs::file_size(in), before);
  office::SheetData original;
  ASSERT_EQ(office::readFirstSheet(in.string(), original), "");
  EXPECT_EQ(original.at(1, 2).text, "1011 Budapest|Fő u. 1");

  static const char* const kScript = R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for row in ws.iter_rows(min_row=4, max_row=4, min_col=3, max_col=8, values_only=True):
        out.write("|".join("" if v is None else repr(v) for v in row) + "\n")
)";
  const std::string read = (dir_ / "read.txt").string();
  ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), kScript, {(dir_ / "partnerm.xlsx").string(), read}), 0);
  std::ifstream f(read);
  std::string line;
  std::getline(f, line);
  EXPECT_EQ(line, "'Nagyatád'|'7500'|'Kossuth 3'|'KELDORFALVA'|7531|'Fő utca 9'");
}

TEST_F(AddressWorkbook, AnXlsIsCleanedIntoAnXlsx) {
  if (!office::testing::haveXlwt(dir_.string())) GTEST_SKIP() << "python3-xlwt is not installed";
  const fs::path in = dir_ / "partner.xls";
  ASSERT_TRUE(office::testing::makeXls(in.string(), "[('Munka1', " + office::testing::pyCells(kRows) + ")]"));
  ASSERT_EQ(partners::cleanAddressWorkbook(in.string()), "");
  expectCleaned(dir_ / "partnerm.xlsx");
  EXPECT_TRUE(office::isXlsWorkbook(in.string()));
}

TEST_F(AddressWorkbook, AFileThatIsNoWorkbookIsReported) {
  const fs::path in = dir_ / "partner.xlsx";
  std::ofstream(in) << "not a workbook";
  EXPECT_NE(partners::cleanAddressWorkbook(in.string()), "");
  EXPECT_FALSE(fs::exists(dir_ / "partnerm.xlsx"));
}

}  // namespace
}  // namespace vab::testing
