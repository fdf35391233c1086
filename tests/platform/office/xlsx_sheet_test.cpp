#include "platform/office/xlsx_sheet.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/office/sheet_dir.h"
#include "zip_parts.h"
#include "platform/office/sheet_dump.h"

namespace vab::office {
namespace {

namespace fs = std::filesystem;

class XlsxSheet : public testing::SheetDir {
 protected:

  // A package made by hand, part by part.
  std::string makeZip(const std::string& name, const std::map<std::string, std::string>& parts) const {
    const std::string path = file(name);
    ::vab::testing::writeZip(path, parts);
    return path;
  }

  static std::string part(const std::string& path, const std::string& name) { return ::vab::testing::zipPart(path, name); }
};

const std::string kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// Two sheets; the first in the workbook's order is kept in sheet2.xml.
const std::string kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Lista" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const std::string kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
const std::string kShared =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>ASZAM</t></si><si><r><t>Bruttó </t></r><r><rPr><b/></rPr><t>ár</t></r><rPh><t>x</t></rPh></si></sst>)";

std::string sheetXml(const std::string& rows) {
  return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         rows + "</sheetData></worksheet>";
}

std::map<std::string, std::string> package(const std::string& firstSheetRows) {
  return {{"_rels/.rels", kRels},
          {"xl/workbook.xml", kWorkbook},
          {"xl/_rels/workbook.xml.rels", kWorkbookRels},
          {"xl/sharedStrings.xml", kShared},
          {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="1"><c r="A1"><v>99</v></c></row>)")},
          {"xl/worksheets/sheet2.xml", sheetXml(firstSheetRows)}};
}

TEST_F(XlsxSheet, ListWrittenIsReadBack) {
  const std::vector<std::vector<SheetCell>> rows = {
      {SheetCell::str("ASZAM"), SheetCell::str("Megnevezés"), SheetCell::str("Ár")},
      {SheetCell::str("0001"), {}, SheetCell::num(999.99)},
      {},
      {SheetCell::num(-3), SheetCell::str(""), SheetCell::num(1270)},
  };
  const std::string path = file("agtorar.xlsx");
  ASSERT_EQ(writeSheetWorkbook(path, "Lista", rows), "");
  SheetData s;
  ASSERT_EQ(readFirstSheet(path, s), "");
  EXPECT_EQ(s.rows, 4u);
  EXPECT_EQ(s.columns, 3u);
  EXPECT_EQ(s.at(0, 0).text, "ASZAM");
  EXPECT_EQ(s.at(0, 1).text, "Megnevezés");
  EXPECT_EQ(s.at(1, 0).kind, SheetCell::Kind::Text);
  EXPECT_EQ(s.at(1, 0).text, "0001");  // a numeric-looking text stays text
  EXPECT_TRUE(s.at(1, 1).empty());
  EXPECT_EQ(s.at(1, 2).kind, SheetCell::Kind::Number);
  EXPECT_DOUBLE_EQ(s.at(1, 2).number, 999.99);
  EXPECT_TRUE(s.at(2, 0).empty());
  EXPECT_DOUBLE_EQ(s.at(3, 0).number, -3);
  EXPECT_DOUBLE_EQ(s.at(3, 2).number, 1270);
  EXPECT_TRUE(s.at(100, 100).empty());
}

TEST_F(XlsxSheet, HeadingOnlyAndEmptySheets) {
  SheetData s;
  ASSERT_EQ(writeSheetWorkbook(file("one.xlsx"), "Lista", {{SheetCell::str("ASZAM")}}), "");
  ASSERT_EQ(readFirstSheet(file("one.xlsx"), s), "");
  EXPECT_EQ(s.rows, 1u);
  ASSERT_EQ(writeSheetWorkbook(file("none.xlsx"), "Lista", {}), "");
  ASSERT_EQ(readFirstSheet(file("none.xlsx"), s), "");
  EXPECT_EQ(s.rows, 0u);
  EXPECT_TRUE(s.cells.empty());
}

TEST_F(XlsxSheet, FirstSheetByWorkbookOrderWithEveryKindOfCell) {
  const std::string path = makeZip("mixed.xlsx", package(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" s="3"/></row>)"
      R"(<row r="3"><c t="inlineStr"><is><t>kézi</t></is></c><c t="b"><v>1</v></c><c t="str"><v>képlet</v></c>)"
      R"(<c r="AA3"><v>1.5E3</v></c></row><row><c><v> 7 </v></c></row>)"));
  SheetData s;
  ASSERT_EQ(readFirstSheet(path, s), "");
  EXPECT_EQ(s.at(0, 0).text, "ASZAM");
  EXPECT_EQ(s.at(0, 1).text, "Bruttó ár");  // runs joined, the phonetic hint left out
  EXPECT_TRUE(s.at(0, 2).empty());            // styled only
  EXPECT_EQ(s.at(2, 0).text, "kézi");
  EXPECT_DOUBLE_EQ(s.at(2, 1).number, 1);
  EXPECT_EQ(s.at(2, 2).text, "képlet");
  EXPECT_DOUBLE_EQ(s.at(2, 26).number, 1500);
  EXPECT_DOUBLE_EQ(s.at(3, 0).number, 7);  // a row without a number follows the one before
  EXPECT_EQ(s.rows, 4u);
  EXPECT_EQ(s.columns, 27u);
}

// Workbooks come from outside: each fault is a message and an empty result.
TEST_F(XlsxSheet, HostileWorkbooksGiveAMessage) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> parts;
    SheetReadLimits limits;
    const char* message;
  };
  auto with = [](std::map<std::string, std::string> p, const std::string& part, const std::string& body) {
    if (body.empty()) p.erase(part);
    else p[part] = body;
    return p;
  };
  const auto good = package(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)");
  SheetReadLimits small;
  small.maxPartBytes = 100;
  SheetReadLimits twoCells;
  twoCells.maxCells = 2;
  SheetReadLimits oneText;
  oneText.maxStrings = 1;
  const Case cases[] = {
      {"no_workbook", with(good, "xl/workbook.xml", ""), {}, "has no part xl/workbook.xml"},
      {"no_sheet_part", with(good, "xl/worksheets/sheet2.xml", ""), {}, "has no part xl/worksheets/sheet2.xml"},
      {"no_rels", with(good, "xl/_rels/workbook.xml.rels", ""), {}, "has no part xl/_rels/workbook.xml.rels"},
      {"no_sheets", with(good, "xl/workbook.xml", "<workbook><sheets/></workbook>"), {}, "has no sheet"},
      {"bad_xml", with(good, "xl/worksheets/sheet2.xml", "<worksheet><sheetData><row>"), {}, "is not valid XML"},
      {"entities", with(good, "xl/worksheets/sheet2.xml",
                        R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
                        R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)"),
       {}, "carries a document type"},
      {"shared_index", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="A1" t="s"><v>2</v></c></row>)")), {},
       "names a missing shared text"},
      {"negative_shared", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="A1" t="s"><v>-1</v></c></row>)")), {},
       "names a missing shared text"},
      {"column_too_far", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="XFE1"><v>1</v></c></row>)")), {},
       "bad cell reference: XFE1"},
      {"row_too_far", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="A1048577"><v>1</v></c></row>)")), {},
       "bad cell reference"},
      {"huge_row_number", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row r="99999999999999999999"/>)")), {},
       "bad row number"},
      {"bad_ref", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="1A"><v>1</v></c></row>)")), {},
       "bad cell reference: 1A"},
      {"bad_number", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="B2"><v>12a</v></c></row>)")), {},
       "cell B2 holds a bad number"},
      {"nan", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="B2"><v>nan</v></c></row>)")), {},
       "cell B2 holds a bad number"},
      {"inf", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="B2"><v>inf</v></c></row>)")), {},
       "cell B2 holds a bad number"},
      {"minus_infinity", with(good, "xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="B2"><v>-infinity</v></c></row>)")),
       {}, "cell B2 holds a bad number"},
      {"part_too_large", good, small, "is too large"},
      {"too_many_texts", good, oneText, "more shared texts than allowed"},
      {"too_many_cells", good, twoCells, "more cells than allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(makeZip(std::string(c.name) + ".xlsx", c.parts), c.limits, c.message);
  }
}

TEST_F(XlsxSheet, FilesThatAreNoWorkbook) {
  SheetData s;
  EXPECT_NE(readFirstSheet(file("missing.xlsx"), s).find("cannot open"), std::string::npos);
  std::ofstream(file("text.xlsx")) << "ASZAM;Ar\n0001;1000\n";
  EXPECT_NE(readFirstSheet(file("text.xlsx"), s).find("is not an .xlsx workbook"), std::string::npos);
}

// A small file that inflates past the part limit is refused before it is inflated.
TEST_F(XlsxSheet, PartInflatingPastTheLimitIsRefused) {
  auto parts = package("");
  parts["xl/worksheets/sheet2.xml"] = std::string((64u << 20) + 1, ' ');
  const std::string path = makeZip("bomb.xlsx", parts);
  EXPECT_LT(fs::file_size(path), 1u << 20);
  SheetData s;
  EXPECT_NE(readFirstSheet(path, s).find("xl/worksheets/sheet2.xml is too large"), std::string::npos);
}

// Peak memory of this process in bytes, counted from now on (Linux resets the peak on request).
long peakBytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  return -1;
}
long peakFromNow() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return peakBytes();
}

// A small workbook of very many tiny shared texts is refused without its texts taking the memory.
TEST_F(XlsxSheet, ManyTinySharedTextsAreRefusedInLittleMemory) {
  auto parts = package(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
  {
    std::string sst = R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    sst.reserve(2500000 * 16 + 100);
    for (int i = 0; i < 2500000; ++i) sst += "<si><t>a</t></si>";
    parts["xl/sharedStrings.xml"] = sst + "</sst>";
  }
  const std::string path = makeZip("texts.xlsx", parts);
  parts.clear();
  EXPECT_LT(fs::file_size(path), 1u << 20);
  const long before = peakFromNow();
  ASSERT_GT(before, 0);
  SheetData s;
  EXPECT_NE(readFirstSheet(path, s).find("more shared texts than allowed"), std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps freed memory aside
  EXPECT_LT(peakBytes() - before, 100l << 20);
#endif
  // Within the limit the texts are read.
  SheetReadLimits enough;
  enough.maxStrings = 3000000;
  EXPECT_EQ(readFirstSheet(path, s, enough), "");
  EXPECT_EQ(s.at(0, 0).text, "a");
}

// Many rows written at once, new ones among the old, each cell at its place.
TEST_F(XlsxSheet, ManyRowsUpdatedInOrder) {
  std::string rows;
  for (int r = 1; r <= 3000; r += 2) rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"><v>1</v></c></row>";
  const std::string path = makeZip("rows.xlsx", package(rows));
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells;
  for (std::uint32_t r = 0; r < 3000; ++r) {
    cells[{r, 0}] = SheetCell::num(r);
    cells[{r, 2}] = SheetCell::str("x" + std::to_string(r));
  }
  ASSERT_EQ(updateFirstSheet(path, cells), "");
  SheetData s;
  ASSERT_EQ(readFirstSheet(path, s), "");
  EXPECT_EQ(s.cells.size(), 6000u + 1500u);
  for (std::uint32_t r = 0; r < 3000; ++r) {
    EXPECT_DOUBLE_EQ(s.at(r, 0).number, r);
    EXPECT_EQ(s.at(r, 1).number, r % 2 == 0 ? 1 : 0) << r;
    EXPECT_EQ(s.at(r, 2).text, "x" + std::to_string(r));
  }
  const std::string sheet = part(path, "xl/worksheets/sheet2.xml");
  size_t at = 0;
  for (int r = 1; r <= 3000; ++r) {
    const size_t p = sheet.find("<row r=\"" + std::to_string(r) + "\"", at);
    ASSERT_NE(p, std::string::npos) << r;
    at = p;
  }
}

// The web-shop list is written in place: the cells given change, styles and everything else stay.
TEST_F(XlsxSheet, CellsWrittenInPlaceKeepEverythingElse) {
  const auto parts = package(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="2"><v>5</v></c><c r="C1"><v>7</v></c></row>)"
      R"(<row r="3"><c r="C3" s="4"><f>A1*2</f><v>10</v></c></row>)");
  const std::string path = makeZip("shop.xlsx", parts);
  const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells = {
      {{0, 1}, SheetCell::num(1270)},       // an existing styled number
      {{2, 2}, SheetCell::str("kész")},     // a formula replaced by a text
      {{1, 0}, SheetCell::num(990)},        // a new row between two
      {{0, 3}, SheetCell::num(999.99)},     // a new cell at a row's end
      {{0, 0}, SheetCell()},                // a value cleared
      {{4, 4}, SheetCell::str(" két  ")},   // a new last row, spaces kept
  };
  ASSERT_EQ(updateFirstSheet(path, cells), "");
  SheetData s;
  ASSERT_EQ(readFirstSheet(path, s), "");
  EXPECT_TRUE(s.at(0, 0).empty());
  EXPECT_DOUBLE_EQ(s.at(0, 1).number, 1270);
  EXPECT_DOUBLE_EQ(s.at(0, 2).number, 7);
  EXPECT_DOUBLE_EQ(s.at(0, 3).number, 999.99);
  EXPECT_DOUBLE_EQ(s.at(1, 0).number, 990);
  EXPECT_EQ(s.at(2, 2).text, "kész");
  EXPECT_EQ(s.at(4, 4).text, " két  ");
  EXPECT_EQ(s.cells.size(), 6u);
  const std::string sheet = part(path, "xl/worksheets/sheet2.xml");
  EXPECT_NE(sheet.find(R"(<c r="B1" s="2"><v>1270</v>)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="C3" s="4" t="inlineStr">)"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("<f>"), std::string::npos);
  EXPECT_LT(sheet.find(R"(<row r="2">)"), sheet.find(R"(<row r="3">)"));
  for (const char* other : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "_rels/.rels"})
    EXPECT_EQ(part(path, other), parts.at(other)) << other;
}

TEST_F(XlsxSheet, WrittenListUpdatedAndReadBack) {
  const std::string path = file("list.xlsx");
  ASSERT_EQ(writeSheetWorkbook(path, "Lista", {{SheetCell::str("ASZAM"), SheetCell::str("BQ")},
                                                {SheetCell::str("0001"), SheetCell::num(1000)}}),
            "");
  ASSERT_EQ(updateFirstSheet(path, {{{1, 1}, SheetCell::num(1270)}}), "");
  SheetData s;
  ASSERT_EQ(readFirstSheet(path, s), "");
  EXPECT_EQ(s.at(0, 1).text, "BQ");
  EXPECT_EQ(s.at(1, 0).text, "0001");
  EXPECT_DOUBLE_EQ(s.at(1, 1).number, 1270);
}

TEST_F(XlsxSheet, UpdateOfABrokenWorkbookChangesNothing) {
  const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cell = {{{0, 0}, SheetCell::num(1)}};
  std::ofstream(file("text.xlsx")) << "ASZAM;Ar\n";
  EXPECT_NE(updateFirstSheet(file("text.xlsx"), cell).find("is not an .xlsx workbook"), std::string::npos);
  std::ifstream in(file("text.xlsx"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "ASZAM;Ar");

  const auto bad = makeZip("bad.xlsx", package(R"(<row r="1"><c r="A1"><v>1</v></c></row><row>)"));
  const auto before = fs::file_size(bad);
  EXPECT_NE(updateFirstSheet(bad, cell).find("is not valid XML"), std::string::npos);
  EXPECT_EQ(fs::file_size(bad), before);
  EXPECT_NE(updateFirstSheet(bad, {{{1048576, 0}, SheetCell::num(1)}}).find("outside the sheet"), std::string::npos);
}

TEST_F(XlsxSheet, ColumnLettersToTheFormatsLastColumn) {
  const std::pair<std::uint32_t, const char*> cases[] = {{0, "A"},     {25, "Z"},     {26, "AA"},     {51, "AZ"},
                                                         {701, "ZZ"},  {702, "AAA"},  {16383, "XFD"}};
  for (const auto& [col, letters] : cases) EXPECT_EQ(columnLetters(col), letters) << col;
  EXPECT_EQ(kMaxSheetColumns, 16384u);
}

// Formats over ranges, a formula with its shown value, fitted widths and the print scale, as
// openpyxl reads them; framed cells without a value are framed all the same.
TEST_F(XlsxSheet, FormattedSheetAsAnotherProgramReadsIt) {
  FormattedSheet f;
  f.data.name = "Munka1";
  f.data.cells[{0, 0}] = SheetCell::str("Cím");
  f.data.cells[{1, 1}] = SheetCell::str("Hosszú fejléc szöveg");
  f.data.cells[{1, 2}] = SheetCell::str("C");
  f.data.cells[{2, 0}] = SheetCell::str("Egy meglehetősen hosszú név");
  f.data.cells[{2, 1}] = SheetCell::num(2.5);
  f.formulas[{3, 1}] = {"SUM(B3:B3)", 2.5};
  f.formulas[{3, 2}] = {"=SUM(C3:C3)", 0};
  f.bold = {{0, 0, 0, 0}, {3, 1, 3, 2}};
  f.upward = {{1, 1, 1, 2}};
  f.framed = {{1, 0, 3, 2}};
  f.fitColumns = true;
  f.printScale = 80;
  const std::string path = file("plan.xlsx");
  ASSERT_EQ(writeFormattedWorkbook(path, f), "");
  const auto dump = testing::sheetDump(path, dir_.string());
  ASSERT_FALSE(dump.empty());
  const std::vector<std::string> cells(dump.begin(), dump.end() - 3);  // the widths come last
  EXPECT_EQ(cells, (std::vector<std::string>{"scale 80", "A1 'Cím' bold", "B2 'Hosszú fejléc szöveg' rot90", "C2 'C' rot90",
                                             "A3 'Egy meglehetősen hosszú név'", "B3 2.5", "B4 '=SUM(B3:B3)' bold",
                                             "C4 '=SUM(C3:C3)' bold", "framed A2:C4"}));
  // The name column as wide as the name; the upward headings do not widen theirs.
  EXPECT_GE(testing::dumpedWidth(dump, "A"), 27);
  EXPECT_LT(testing::dumpedWidth(dump, "A"), 40);
  EXPECT_GT(testing::dumpedWidth(dump, "B"), 0);
  EXPECT_LT(testing::dumpedWidth(dump, "B"), 8);
  // Until recalculated a formula shows the value given with it.
  SheetData back;
  ASSERT_EQ(readFirstSheet(path, back), "");
  EXPECT_DOUBLE_EQ(back.at(3, 1).number, 2.5);
}

// A workbook there is replaced whole; a folder in the way is an error and leaves nothing beside.
TEST_F(XlsxSheet, FormattedSheetReplacesWholeOrNotAtAll) {
  FormattedSheet f;
  f.data.cells[{0, 0}] = SheetCell::str("új");
  const std::string path = file("plan.xlsx");
  ASSERT_EQ(writeSheetWorkbook(path, "Régi", {{SheetCell::str("régi")}}), "");
  ASSERT_EQ(writeFormattedWorkbook(path, f), "");
  SheetData back;
  ASSERT_EQ(readFirstSheet(path, back), "");
  EXPECT_EQ(back.at(0, 0).text, "új");
  fs::create_directories(file("dir.xlsx/inner"));
  EXPECT_NE(writeFormattedWorkbook(file("dir.xlsx"), f).find("cannot replace"), std::string::npos);
  EXPECT_TRUE(fs::exists(file("dir.xlsx/inner")));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir.xlsx", "plan.xlsx"}));
}

TEST_F(XlsxSheet, FormattedSheetBeyondTheFormatIsRefused) {
  struct Case {
    const char* what;
    FormattedSheet sheet;
    const char* message;
  } cases[] = {{"range", {}, "range beyond the sheet: XFE2"},
               {"cell", {}, "cell beyond the sheet: A1048577"},
               {"formula", {}, "cell beyond the sheet: XFE1"},
               {"scale", {}, "print scale out of range"}};
  cases[0].sheet.framed = {{0, 0, 1, kMaxSheetColumns}};
  cases[1].sheet.data.cells[{1048576, 0}] = SheetCell::num(1);
  cases[2].sheet.formulas[{0, kMaxSheetColumns}] = {"SUM(A1:A2)", 0};
  cases[3].sheet.printScale = 5;
  for (const auto& c : cases) {
    const std::string path = file(std::string(c.what) + ".xlsx");
    EXPECT_NE(writeFormattedWorkbook(path, c.sheet).find(c.message), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
  FormattedSheet many;
  many.framed = {{0, 0, 999, 99}};
  SheetReadLimits limits;
  limits.maxCells = 99999;
  EXPECT_EQ(writeFormattedWorkbook(file("many.xlsx"), many, limits), "too many formatted cells");
}

}  // namespace
}  // namespace vab::office
