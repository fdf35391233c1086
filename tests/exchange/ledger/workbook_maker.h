// Workbooks made by hand for the spreadsheet import tests: several sheets, texts inline, the
// quantity column (C) styled, read back part by part.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/office/xlsx_sheet.h"
#include "zip_parts.h"

namespace vab::testing {

using office::SheetCell;

using SheetRows = std::vector<std::vector<SheetCell>>;

inline SheetCell N(double v) { return SheetCell::num(v); }
inline SheetCell T(const std::string& s) { return SheetCell::str(s); }
inline SheetCell E() { return SheetCell(); }

// An .xlsx at `path` with the sheets in order; every cell of column C carries style 3.
inline void makeWorkbook(const std::string& path, const std::vector<std::pair<std::string, SheetRows>>& sheets) {
  std::map<std::string, std::string> parts;
  parts["_rels/.rels"] =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
  std::string wb =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string rels = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    wb += R"(<sheet name=")" + sheets[i].first + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    rels += R"(<Relationship Id="rId)" + n +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" + n +
            R"(.xml"/>)";
    std::string data;
    for (size_t r = 0; r < sheets[i].second.size(); ++r) {
      std::string cells;
      for (size_t c = 0; c < sheets[i].second[r].size(); ++c) {
        const SheetCell& cell = sheets[i].second[r][c];
        if (cell.empty()) continue;
        const std::string ref = office::columnLetters(static_cast<std::uint32_t>(c)) + std::to_string(r + 1);
        const std::string style = c == 2 ? R"( s="3")" : "";
        if (cell.kind == SheetCell::Kind::Number) {
          char num[40];
          std::snprintf(num, sizeof num, "%.15g", cell.number);
          cells += R"(<c r=")" + ref + R"(")" + style + "><v>" + num + "</v></c>";
        } else {
          cells += R"(<c r=")" + ref + R"(")" + style + R"( t="inlineStr"><is><t xml:space="preserve">)" + cell.text + "</t></is></c>";
        }
      }
      if (!cells.empty()) data += R"(<row r=")" + std::to_string(r + 1) + R"(">)" + cells + "</row>";
    }
    parts["xl/worksheets/sheet" + n + ".xml"] =
        R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + data +
        "</sheetData></worksheet>";
  }
  parts["xl/workbook.xml"] = wb + "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  ASSERT_TRUE(writeZip(path, parts));
}

}  // namespace vab::testing
