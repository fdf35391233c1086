// The spreadsheet application of the imports, over workbook files: a workbook opened by its path
// is read whole (every sheet, .xlsx or .xls), its ranges are read as rows of cells and written as
// one value, and it is saved under another path with every cell written back in place (styles
// and every other part kept). There is no program to show or to quit: those calls do nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/office/xlsx_sheet.h"

namespace vab::office {

// An address such as "A1:D200" or "C5" (columns "A" to "XFD", rows from 1), as rows and columns
// from 0; nothing when it is no address.
std::optional<SheetRange> parseRangeAddress(const std::string& address);

class Workbook {
 public:
  // Opens the workbook at `path` and reads every sheet; empty on success, else what went wrong
  // (the workbook then is closed).
  std::string open(const std::string& path, const SheetReadLimits& limits = {});
  bool isOpen() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // False for an .xls, whose cells cannot be written back.
  bool writable() const { return writable_; }

  unsigned worksheetCount() const { return static_cast<unsigned>(sheets_.size()); }
  // Sheet `n`, counted from 1 as the application counts them.
  const SheetData& worksheet(unsigned n) const;
  // The number of rows of the sheet's used range: from its first row holding a cell to its last
  // (0 for an empty sheet).
  std::uint32_t usedRangeRows(unsigned n) const;
  // The value of a range of sheet `n`: its rows in order, each with every column of the range
  // (an empty cell as an empty value). Nothing for a bad address or sheet.
  std::optional<std::vector<std::vector<SheetCell>>> rangeValue(unsigned n, const std::string& address) const;
  // Writes `value` into every cell of the range; false for a bad address or sheet.
  bool setRangeValue(unsigned n, const std::string& address, const SheetCell& value);
  // Whether a cell was written since the workbook was opened.
  bool changed() const { return !changes_.empty(); }

  // Saves the workbook with its changes as `target` (replacing a file there in one step: a
  // reader sees the old file or the new one); the file opened stays as it was. Empty on
  // success, else what went wrong, with the target unchanged. An .xls is never written.
  std::string saveAs(const std::string& target) const;

 private:
  std::string path_;
  bool writable_ = false;
  SheetReadLimits limits_;
  std::vector<SheetData> sheets_;
  std::map<unsigned, std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>> changes_;  // by sheet from 0
};

// The workbook `stem` + ".xlsx" in `dir`, or else `stem` + ".xls", in any letter case (the one
// that can be written back first): its path, or "" when there is none.
std::string findWorkbook(const std::string& dir, const std::string& stem);

}  // namespace vab::office
