// .xls workbooks for tests, written at test time by Debian's python3-xlwt, a writer independent of
// the reader under test.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/office/xlsx_sheet.h"
#include "platform/table/python_reader.h"

namespace vab::office::testing {

// True when /usr/bin/python3 has the xlwt module.
inline bool haveXlwt(const std::string& scratchDir) {
  return table::testing::runPython(scratchDir + "/has_xlwt.py", "import xlwt\n", {}) == 0;
}

// A Python text literal of `s` (UTF-8 kept as it is).
inline std::string pyText(const std::string& s) {
  std::string out = "'";
  for (char ch : s) {
    if (ch == '\\' || ch == '\'') out += '\\';
    if (ch == '\n') out += "\\n";
    else out += ch;
  }
  return out + "'";
}

// A sheet's cells as a Python dict {(row, col): value}.
inline std::string pyCells(const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells) {
  std::string out = "{";
  for (const auto& [pos, cell] : cells) {
    if (cell.empty()) continue;
    char num[40];
    std::snprintf(num, sizeof num, "%.17g", cell.number);
    out += "(" + std::to_string(pos.first) + "," + std::to_string(pos.second) + "):" +
           (cell.kind == SheetCell::Kind::Text ? pyText(cell.text) : std::string(num)) + ",";
  }
  return out + "}";
}

inline std::string pyCells(const std::vector<std::vector<SheetCell>>& rows) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) cells[{std::uint32_t(r), std::uint32_t(c)}] = rows[r][c];
  return pyCells(cells);
}

// Writes the .xls `path` from `sheets`, a Python literal: a list of (sheet name, {(row, col): value})
// in the workbook's order. True when it was written.
inline bool makeXls(const std::string& path, const std::string& sheets) {
  const std::string literal = path + ".sheets";
  if (FILE* f = std::fopen(literal.c_str(), "wb")) {
    std::fputs(sheets.c_str(), f);
    std::fclose(f);
  }
  const int rc = table::testing::runPython(path + ".py", R"(import ast, sys, xlwt
sheets = ast.literal_eval(open(sys.argv[1], encoding='utf-8').read())
book = xlwt.Workbook(encoding='utf-8')
for name, cells in sheets:
    sheet = book.add_sheet(name)
    for (row, col), value in cells.items():
        sheet.write(row, col, value)
book.save(sys.argv[2])
)",
                                           {literal, path});
  std::remove(literal.c_str());
  std::remove((path + ".py").c_str());
  return rc == 0;
}

}  // namespace vab::office::testing
