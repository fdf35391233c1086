// Plain spreadsheet files: a list written as one sheet, and the cells of a workbook's first sheet
// read back. A workbook read comes from outside: every fault in it (no zip, a missing or broken
// part, a part larger than the limit, a cell beyond the sheet's bounds) is an error text, never a
// crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vab::office {

struct SheetCell {
  enum class Kind { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;  // UTF-8

  static SheetCell num(double v) { return {Kind::Number, v, {}}; }
  static SheetCell str(std::string s) { return {Kind::Text, 0, std::move(s)}; }
  bool empty() const { return kind == Kind::Empty; }
};

// The cells of one sheet by (row, column), both counted from 0; cells not stored are empty.
struct SheetData {
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> cells;
  std::uint32_t rows = 0;     // one past the last row holding a cell
  std::uint32_t columns = 0;  // one past the last column holding a cell
  std::string name;           // the sheet's name

  const SheetCell& at(std::uint32_t row, std::uint32_t col) const;
};

// Bounds of a workbook read; the defaults are the sheet bounds of the format and a part size that
// no list of this system comes near.
struct SheetReadLimits {
  std::uint32_t maxRows = 1048576;
  std::uint32_t maxColumns = 16384;
  std::size_t maxCells = 2000000;
  std::size_t maxStrings = 1000000;  // shared texts of a workbook
  std::uint64_t maxPartBytes = 64ull << 20;  // uncompressed size of any one part read
};

// Reads the cells of the first sheet (in the workbook's sheet order) of the workbook at `path`: an
// .xlsx, or an .xls (told by its content, see xls_sheet.h). Empty on success, else what went wrong.
std::string readFirstSheet(const std::string& path, SheetData& out, const SheetReadLimits& limits = {});
// The same for sheet `index` (from 0, in the workbook's order); a workbook with fewer sheets is an
// error.
std::string readSheet(const std::string& path, unsigned index, SheetData& out, const SheetReadLimits& limits = {});

// Writes `cells` (by row, column from 0) into the first sheet of the .xlsx at `path`, in place:
// a cell keeps its style, and every other cell and part of the file stays as it was. An empty
// cell given clears the value. Empty on success, else what went wrong (the file then unchanged);
// an .xls is never written.
std::string updateFirstSheet(const std::string& path,
                             const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells,
                             const SheetReadLimits& limits = {});

// The same for sheet `index` (from 0, in the workbook's order); a workbook with fewer sheets is
// an error and stays unchanged.
std::string updateSheet(const std::string& path, unsigned index,
                        const std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>& cells,
                        const SheetReadLimits& limits = {});

// The number of sheets of the workbook at `path` (.xlsx or .xls). Empty on success, else what
// went wrong.
std::string sheetCount(const std::string& path, unsigned& count, const SheetReadLimits& limits = {});

// Writes `rows` as the only sheet, named `sheetName`, of a new workbook at `path` (replacing a
// file there). Empty on success, else what went wrong.
std::string writeSheetWorkbook(const std::string& path, const std::string& sheetName,
                               const std::vector<std::vector<SheetCell>>& rows);
// The same with the cells of `sheet`, under its name.
std::string writeSheetWorkbook(const std::string& path, const SheetData& sheet);

// The most columns a sheet of the format has ("A" to "XFD").
constexpr std::uint32_t kMaxSheetColumns = 16384;
// The letters of column `col` (from 0): "A", "Z", "AA", ... "XFD" (col 16383); the same scheme
// goes on past the format's last column.
std::string columnLetters(std::uint32_t col);

// A block of cells, rows and columns from 0, both ends included.
struct SheetRange {
  std::uint32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

// A formula cell: the formula in the file's own notation (English function names, "SUM(B3:B9)",
// with or without the leading "="), and the value it shows until the spreadsheet recalculates.
struct SheetFormula {
  std::string text;
  double value = 0;
};

// One sheet with formats over ranges. A cell inside a format range gets the format whether or
// not it holds a value; the formats of several ranges over one cell add up.
struct FormattedSheet {
  SheetData data;  // the values and the sheet's name
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetFormula> formulas;  // in place of a value there
  std::vector<SheetRange> bold;     // bold font
  std::vector<SheetRange> upward;   // text turned upward (90 degrees)
  std::vector<SheetRange> framed;   // a thin line on every edge of every cell
  bool fitColumns = false;          // each column as wide as its widest content
  unsigned printScale = 100;        // the printed size in percent (10 to 400)
};

// Writes `sheet` as the only sheet of a new workbook at `path`, replacing a file there in one
// step (a reader sees the old workbook or the new one, never part of it). Empty on
// success, else what went wrong: a range or cell beyond the format's bounds, more formatted
// cells than `limits` allow, a scale out of range, a file that cannot be made.
std::string writeFormattedWorkbook(const std::string& path, const FormattedSheet& sheet,
                                   const SheetReadLimits& limits = {});

}  // namespace vab::office
