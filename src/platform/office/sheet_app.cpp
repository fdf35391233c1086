#include "platform/office/sheet_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/office/xls_sheet.h"
#include "platform/rt/safe_write.h"

namespace vab::office {

namespace {

bool cellAddress(const std::string& s, std::uint32_t& row, std::uint32_t& col) {
  size_t i = 0;
  std::uint64_t c = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && i < 3)
    c = c * 26 + static_cast<std::uint64_t>(std::toupper(static_cast<unsigned char>(s[i++])) - 'A' + 1);
  if (c == 0 || c > kMaxSheetColumns || i == s.size() || i + 7 < s.size()) return false;
  std::uint64_t r = 0;
  for (size_t j = i; j < s.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
    r = r * 10 + static_cast<std::uint64_t>(s[j] - '0');
  }
  if (r == 0 || r > 1048576) return false;
  row = static_cast<std::uint32_t>(r - 1);
  col = static_cast<std::uint32_t>(c - 1);
  return true;
}

const SheetData& emptySheet() {
  static const SheetData kEmpty;
  return kEmpty;
}

}  // namespace

std::optional<SheetRange> parseRangeAddress(const std::string& address) {
  const size_t colon = address.find(':');
  SheetRange r;
  if (!cellAddress(address.substr(0, colon), r.firstRow, r.firstColumn)) return std::nullopt;
  r.lastRow = r.firstRow;
  r.lastColumn = r.firstColumn;
  if (colon != std::string::npos && !cellAddress(address.substr(colon + 1), r.lastRow, r.lastColumn)) return std::nullopt;
  if (r.lastRow < r.firstRow) std::swap(r.lastRow, r.firstRow);
  if (r.lastColumn < r.firstColumn) std::swap(r.lastColumn, r.firstColumn);
  return r;
}

std::string Workbook::open(const std::string& path, const SheetReadLimits& limits) {
  *this = Workbook();
  unsigned count = 0;
  std::string err = sheetCount(path, count, limits);
  if (!err.empty()) return err;
  std::vector<SheetData> sheets(count);
  for (unsigned i = 0; i < count; ++i) {
    err = readSheet(path, i, sheets[i], limits);
    if (!err.empty()) return err;
  }
  path_ = path;
  writable_ = !isXlsWorkbook(path);
  limits_ = limits;
  sheets_ = std::move(sheets);
  return {};
}

const SheetData& Workbook::worksheet(unsigned n) const {
  return n >= 1 && n <= sheets_.size() ? sheets_[n - 1] : emptySheet();
}

std::uint32_t Workbook::usedRangeRows(unsigned n) const {
  const SheetData& s = worksheet(n);
  std::uint32_t first = UINT32_MAX, last = 0;
  bool any = false;
  for (const auto& [pos, cell] : s.cells) {
    if (cell.empty()) continue;
    any = true;
    first = std::min(first, pos.first);
    last = std::max(last, pos.first);
  }
  return any ? last - first + 1 : 0;
}

std::optional<std::vector<std::vector<SheetCell>>> Workbook::rangeValue(unsigned n, const std::string& address) const {
  const auto r = parseRangeAddress(address);
  if (!r || n < 1 || n > sheets_.size()) return std::nullopt;
  const SheetData& s = sheets_[n - 1];
  const auto& changed = changes_.count(n - 1) ? changes_.at(n - 1) : std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell>{};
  std::vector<std::vector<SheetCell>> rows;
  rows.reserve(r->lastRow - r->firstRow + 1);
  for (std::uint32_t row = r->firstRow; row <= r->lastRow; ++row) {
    std::vector<SheetCell>& cells = rows.emplace_back();
    cells.reserve(r->lastColumn - r->firstColumn + 1);
    for (std::uint32_t col = r->firstColumn; col <= r->lastColumn; ++col) {
      const auto c = changed.find({row, col});
      cells.push_back(c != changed.end() ? c->second : s.at(row, col));
    }
  }
  return rows;
}

bool Workbook::setRangeValue(unsigned n, const std::string& address, const SheetCell& value) {
  const auto r = parseRangeAddress(address);
  if (!r || n < 1 || n > sheets_.size()) return false;
  if (std::uint64_t(r->lastRow - r->firstRow + 1) * (r->lastColumn - r->firstColumn + 1) > limits_.maxCells) return false;
  auto& changed = changes_[n - 1];
  for (std::uint32_t row = r->firstRow; row <= r->lastRow; ++row)
    for (std::uint32_t col = r->firstColumn; col <= r->lastColumn; ++col) changed[{row, col}] = value;
  return true;
}

std::string Workbook::saveAs(const std::string& target) const {
  if (!isOpen()) return "no workbook is open";
  if (!writable_) return path_ + " is an .xls workbook, which cannot be written";
  std::string bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return "cannot open " + path_;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return "cannot read " + path_;
  }
  rt::FileReplacement out(target);
  std::string why;
  if (!out.begin(&why)) return why;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out.fd(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) return "cannot write " + target;
    done += static_cast<size_t>(n);
  }
  // The copy is changed sheet by sheet under its temporary name; the target is replaced only
  // once every sheet took its cells.
  for (const auto& [index, cells] : changes_) {
    const std::string err = updateSheet(out.tempPath(), index, cells, limits_);
    if (!err.empty()) return err;
  }
  return out.commit(&why) ? std::string() : why;
}

std::string findWorkbook(const std::string& dir, const std::string& stem) {
  namespace fs = std::filesystem;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::error_code ec;
  std::string xls;
  for (const auto& e : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = lower(e.path().filename().string());
    if (name == lower(stem) + ".xlsx") return e.path().string();
    if (name == lower(stem) + ".xls" && xls.empty()) xls = e.path().string();
  }
  return xls;
}

}  // namespace vab::office
