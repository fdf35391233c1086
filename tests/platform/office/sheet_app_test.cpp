#include "platform/office/sheet_app.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/office/sheet_dir.h"
#include "zip_parts.h"
#include "platform/office/xls_fixture.h"

namespace vab::office {
namespace {

namespace fs = std::filesystem;

std::string sheetXml(const std::string& rows) {
  return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         rows + "</sheetData></worksheet>";
}

// Three sheets as a spreadsheet program leaves them: styled quantity cells in column C, a styles
// part, the shared texts.
std::map<std::string, std::string> threeSheets() {
  const std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
  const std::string workbook =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="Hétfő" sheetId="1" r:id="rId1"/><sheet name="Kedd" sheetId="2" r:id="rId2"/><sheet name="Szerda" sheetId="3" r:id="rId3"/></sheets></workbook>)";
  std::string wbRels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (int i = 1; i <= 3; ++i)
    wbRels += R"(<Relationship Id="rId)" + std::to_string(i) +
              R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
              std::to_string(i) + R"(.xml"/>)";
  wbRels += R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
            R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
  return {{"_rels/.rels", rels},
          {"xl/workbook.xml", workbook},
          {"xl/_rels/workbook.xml.rels", wbRels},
          {"xl/styles.xml", R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)"},
          {"xl/sharedStrings.xml",
           R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>KENYER</t></si><si><t>kész</t></si></sst>)"},
          {"xl/worksheets/sheet1.xml",
           sheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" s="3"><v>12.5</v></c><c r="D1" s="5"><v>240</v></c></row>)"
                    R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="C2" s="3"><v>4</v></c><c r="D2"><v>250</v></c></row>)")},
          {"xl/worksheets/sheet2.xml", sheetXml("")},
          {"xl/worksheets/sheet3.xml",
           sheetXml(R"(<row r="3"><c r="A3"><v>1234</v></c><c r="C3" s="7"><v>3</v></c></row><row r="6"><c r="B6"><v>1</v></c></row>)")}};
}

class SheetApp : public testing::SheetDir {
 protected:
  std::string makeZip(const std::string& name, const std::map<std::string, std::string>& parts) const {
    const std::string path = file(name);
    ::vab::testing::writeZip(path, parts);
    return path;
  }
  static std::string part(const std::string& path, const std::string& name) { return ::vab::testing::zipPart(path, name); }
  static std::string bytes(const std::string& path) { return ::vab::testing::fileBytesOf(path); }
};

TEST_F(SheetApp, RangeAddresses) {
  struct Case {
    const char* address;
    bool ok;
    SheetRange want;
  };
  const Case cases[] = {
      {"A1:D200", true, {0, 0, 199, 3}}, {"C5:C5", true, {4, 2, 4, 2}},  {"c7", true, {6, 2, 6, 2}},
      {"A3:DF453", true, {2, 0, 452, 109}}, {"D9:B2", true, {1, 1, 8, 3}}, {"XFD1048576", true, {1048575, 16383, 1048575, 16383}},
      {"XFE1", false, {}}, {"A0", false, {}}, {"A1048577", false, {}}, {"1A", false, {}}, {"A1:", false, {}}, {"", false, {}},
      {"A1;B2", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto r = parseRangeAddress(c.address);
    ASSERT_EQ(r.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r->firstRow, c.want.firstRow);
    EXPECT_EQ(r->firstColumn, c.want.firstColumn);
    EXPECT_EQ(r->lastRow, c.want.lastRow);
    EXPECT_EQ(r->lastColumn, c.want.lastColumn);
  }
}

// Every sheet is read; column C written on two of them lands in a copy whose cells keep their
// styles and whose other parts stay byte for byte; the workbook opened stays as it was.
TEST_F(SheetApp, ThreeSheetsReadAndColumnCWrittenBackWithItsStyles) {
  const auto parts = threeSheets();
  const std::string src = makeZip("napiter0.xlsx", parts);
  const std::string before = bytes(src);
  Workbook wb;
  ASSERT_EQ(wb.open(src), "");
  ASSERT_EQ(wb.worksheetCount(), 3u);
  EXPECT_TRUE(wb.writable());
  EXPECT_EQ(wb.worksheet(2).name, "Kedd");
  const auto first = wb.rangeValue(1, "A1:D200");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 200u);
  EXPECT_EQ((*first)[0][0].text, "KENYER");
  EXPECT_DOUBLE_EQ((*first)[0][2].number, 12.5);
  EXPECT_TRUE((*first)[1][1].empty());
  EXPECT_TRUE((*first)[2][0].empty());
  ASSERT_EQ((*wb.rangeValue(2, "A1:D200")).size(), 200u);
  EXPECT_TRUE((*wb.rangeValue(2, "A1:A1"))[0][0].empty());
  EXPECT_EQ(wb.usedRangeRows(3), 4u);  // rows 3 to 6
  EXPECT_EQ(wb.usedRangeRows(2), 0u);
  EXPECT_FALSE(wb.rangeValue(4, "A1"));

  ASSERT_TRUE(wb.setRangeValue(1, "C1:C1", SheetCell::num(0)));
  ASSERT_TRUE(wb.setRangeValue(3, "C3:C3", SheetCell::num(0)));
  EXPECT_DOUBLE_EQ((*wb.rangeValue(1, "C1"))[0][0].number, 0);  // read as written
  const std::string target = file("napiterm.xlsx");
  ASSERT_EQ(wb.saveAs(target), "");
  EXPECT_EQ(bytes(src), before);

  Workbook back;
  ASSERT_EQ(back.open(target), "");
  ASSERT_EQ(back.worksheetCount(), 3u);
  EXPECT_DOUBLE_EQ(back.worksheet(1).at(0, 2).number, 0);
  EXPECT_DOUBLE_EQ(back.worksheet(1).at(1, 2).number, 4);
  EXPECT_DOUBLE_EQ(back.worksheet(3).at(2, 2).number, 0);
  EXPECT_DOUBLE_EQ(back.worksheet(3).at(2, 0).number, 1234);
  const std::string s1 = part(target, "xl/worksheets/sheet1.xml");
  EXPECT_NE(s1.find(R"(<c r="C1" s="3"><v>0</v>)"), std::string::npos) << s1;
  EXPECT_NE(s1.find(R"(<c r="D1" s="5"><v>240</v>)"), std::string::npos) << s1;
  const std::string s3 = part(target, "xl/worksheets/sheet3.xml");
  EXPECT_NE(s3.find(R"(<c r="C3" s="7"><v>0</v>)"), std::string::npos) << s3;
  for (const char* other : {"xl/worksheets/sheet2.xml", "xl/styles.xml", "xl/sharedStrings.xml", "xl/workbook.xml"})
    EXPECT_EQ(part(target, other), parts.at(other)) << other;
}

// A workbook that cannot be read whole is refused at the opening, whichever sheet is broken;
// a save that fails leaves the target as it was.
TEST_F(SheetApp, BrokenWorkbooksRefusedAndFailedSaveChangesNothing) {
  const std::string good = makeZip("good.xlsx", threeSheets());
  const std::string whole = bytes(good);
  std::ofstream(file("cut.xlsx"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  auto broken = threeSheets();
  broken["xl/worksheets/sheet3.xml"] = "<worksheet><sheetData><row>";
  auto missing = threeSheets();
  missing.erase("xl/worksheets/sheet2.xml");
  SheetReadLimits small;
  small.maxPartBytes = 300;
  struct Case {
    const char* name;
    std::string path;
    SheetReadLimits limits;
    const char* message;
  };
  const Case cases[] = {
      {"truncated zip", file("cut.xlsx"), {}, "is not an .xlsx workbook"},
      {"oversized part", good, small, "is too large"},
      {"broken third sheet", makeZip("broken.xlsx", broken), {}, "is not valid XML"},
      {"missing second sheet", makeZip("missing.xlsx", missing), {}, "has no part xl/worksheets/sheet2.xml"},
      {"no file", file("none.xlsx"), {}, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb;
    const std::string err = wb.open(c.path, c.limits);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(wb.isOpen());
    EXPECT_EQ(wb.worksheetCount(), 0u);
  }
  // The source gone between the opening and the save: the target keeps its bytes.
  const std::string src = makeZip("src.xlsx", threeSheets());
  Workbook wb;
  ASSERT_EQ(wb.open(src), "");
  wb.setRangeValue(1, "C2", SheetCell::num(0));
  std::ofstream(src, std::ios::binary) << "no longer a workbook";
  std::ofstream(file("target.xlsx"), std::ios::binary) << "old";
  EXPECT_NE(wb.saveAs(file("target.xlsx")), "");
  EXPECT_EQ(bytes(file("target.xlsx")), "old");
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos);
}

TEST_F(SheetApp, XlsWorkbookReadEverySheetButNeverWritten) {
  if (!testing::haveXlwt(dir_.string())) GTEST_SKIP() << "/usr/bin/python3 has no xlwt module (python3-xlwt)";
  const std::string path = file("NAPITERM.XLS");
  ASSERT_TRUE(testing::makeXls(path, "[('A', {(0,0):'KENYER', (0,2):5, (0,3):120.5}), ('B', {(1,0):77, (1,2):2})]"));
  EXPECT_EQ(findWorkbook(dir_.string(), "napiterm"), path);
  Workbook wb;
  ASSERT_EQ(wb.open(path), "");
  EXPECT_FALSE(wb.writable());
  ASSERT_EQ(wb.worksheetCount(), 2u);
  const auto a = *wb.rangeValue(1, "A1:D2");
  EXPECT_EQ(a[0][0].text, "KENYER");
  EXPECT_DOUBLE_EQ(a[0][3].number, 120.5);
  EXPECT_TRUE(a[1][0].empty());
  EXPECT_DOUBLE_EQ((*wb.rangeValue(2, "A2:C2"))[0][2].number, 2);
  wb.setRangeValue(1, "C1", SheetCell::num(0));
  EXPECT_NE(wb.saveAs(file("out.xlsx")).find("cannot be written"), std::string::npos);
  EXPECT_FALSE(fs::exists(file("out.xlsx")));
}

TEST_F(SheetApp, WorkbookFoundByStemInAnyLetterCase) {
  EXPECT_EQ(findWorkbook(dir_.string(), "raktar"), "");
  std::ofstream(file("RAKTAR.xls")) << "x";
  EXPECT_EQ(findWorkbook(dir_.string(), "raktar"), file("RAKTAR.xls"));
  std::ofstream(file("Raktar.XLSX")) << "x";
  EXPECT_EQ(findWorkbook(dir_.string(), "raktar"), file("Raktar.XLSX"));
  std::ofstream(file("raktar2.xlsx")) << "x";
  EXPECT_EQ(findWorkbook(dir_.string(), "RAKTAR"), file("Raktar.XLSX"));
}

}  // namespace
}  // namespace vab::office
