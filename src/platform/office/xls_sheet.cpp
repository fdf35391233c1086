#include "platform/office/xls_sheet.h"

#include <freexl.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vab::office {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct Handle {
  const void* h = nullptr;
  ~Handle() {
    if (h) freexl_close(h);  // also after a failed open, which may have kept memory
  }
};

std::string openError(int rc, const std::string& path) {
  switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
      return "cannot open " + path;
    case FREEXL_INSUFFICIENT_MEMORY:
      return path + " is too large to be read";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return path + " holds no readable workbook (an encrypted workbook cannot be read)";
    default:
      return path + " is a damaged .xls workbook (" + std::to_string(rc) + ")";
  }
}

}  // namespace

bool isXlsWorkbook(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[sizeof kSignature] = {};
  return in.read(head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

std::string readXlsFirstSheet(const std::string& path, SheetData& out, const SheetReadLimits& limits) {
  return readXlsSheet(path, 0, out, limits);
}

std::string xlsSheetCount(const std::string& path, unsigned& count) {
  count = 0;
  Handle wb;
  if (const int rc = freexl_open(path.c_str(), &wb.h); rc != FREEXL_OK) return openError(rc, path);
  unsigned int info = 0;
  if (freexl_get_info(wb.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return path + " is protected by a password";
  if (freexl_get_info(wb.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) return "the workbook has no sheet";
  count = info;
  return {};
}

std::string readXlsSheet(const std::string& path, unsigned index, SheetData& out, const SheetReadLimits& limits) {
  out = SheetData();
  Handle wb;
  if (const int rc = freexl_open(path.c_str(), &wb.h); rc != FREEXL_OK) return openError(rc, path);
  unsigned int info = 0;
  if (freexl_get_info(wb.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return path + " is protected by a password";
  // A sheet whose declared bounds the reader refused is left out of the count.
  if (freexl_get_info(wb.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) return "the workbook has no sheet";
  if (index >= info || freexl_select_active_worksheet(wb.h, static_cast<unsigned short>(index)) != FREEXL_OK)
    return "the workbook has no sheet " + std::to_string(index + 1);
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(wb.h, &rows, &columns) != FREEXL_OK) return "the first sheet cannot be read";
  if (rows > limits.maxRows) return "the first sheet has more rows than allowed";
  if (columns > limits.maxColumns) return "the first sheet has more columns than allowed";
  SheetData data;
  if (const char* name = nullptr; freexl_get_worksheet_name(wb.h, static_cast<unsigned short>(index), &name) == FREEXL_OK && name)
    data.name = name;
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(wb.h, r, c, &v) != FREEXL_OK) return "the first sheet's cells cannot be read";
      SheetCell cell;
      switch (v.type) {
        case FREEXL_CELL_INT:
          cell = SheetCell::num(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          cell = SheetCell::num(v.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          cell = SheetCell::str(v.value.text_value ? v.value.text_value : "");
          break;
        default:
          continue;
      }
      data.cells.emplace(std::pair{r, std::uint32_t{c}}, std::move(cell));
      if (data.cells.size() > limits.maxCells) return "the first sheet has more cells than allowed";
      data.rows = std::max(data.rows, r + 1);
      data.columns = std::max(data.columns, std::uint32_t{c} + 1u);
    }
  out = std::move(data);
  return {};
}

}  // namespace vab::office
