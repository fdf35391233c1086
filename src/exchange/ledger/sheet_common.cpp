#include "exchange/ledger/sheet_common.h"

#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/gui/stdboxes.h"
#include "platform/office/sheet_app.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::ledger::sheets {

using rt::Value;

using vab::say;

namespace {
std::function<void(const std::string&)>& boxHook() {
  static std::function<void(const std::string&)> h;
  return h;
}
}  // namespace

void setPlainBoxHook(std::function<void(const std::string&)> hook) { boxHook() = std::move(hook); }

void plainBox(const std::string& text) {
  if (boxHook()) {
    boxHook()(text);
    return;
  }
  gui::messageBox(nullptr, text);
}

using vab::ask;

bool noSpreadsheetRunning() {
  if (!util::logicalIfExists("PROGAKTIV", {Value("Excel")}, false)) return true;
  const std::string a = ask("Zárjon be minden excel táblázatot,|különben elvesznek az adatai !|Folytatható ?");
  return !a.empty() && a[0] == 'I';
}

double cellNumber(const office::SheetCell& c) {
  if (c.kind == office::SheetCell::Kind::Number) return std::isfinite(c.number) ? c.number : 0;
  if (c.kind == office::SheetCell::Kind::Text) {
    std::string t = c.text;
    for (char& ch : t)
      if (ch == ',') ch = '.';
    const double v = rt::val(t).value;
    return std::isfinite(v) ? v : 0;
  }
  return 0;
}

std::string wholeText(double v) { return std::string(rt::alltrim(rt::str(v, 20, 0))); }

std::string fitted(const std::string& text, size_t width) { return rt::padr(text, width); }

CodeKind articleCodeKind() {
  const Value sample = util::varValue("A_KULCS");
  CodeKind k;
  k.numeric = sample.isNumeric();
  k.width = sample.isString() ? rt::utf8Length(sample.asString()) : 0;
  if (!k.numeric && k.width == 0) k.width = 14;
  return k;
}

std::optional<std::vector<std::vector<office::SheetCell>>> usedRows(const std::string& path, int firstRow, int lastColumn) {
  office::Workbook wb;
  if (const std::string err = wb.open(path); !err.empty()) {
    util::callIfExists("OPENERROR", {Value(std::filesystem::path(path).filename().string() + ": " + err)});
    return std::nullopt;
  }
  std::vector<std::vector<office::SheetCell>> rows;
  const std::uint32_t used = wb.usedRangeRows(1);
  if (used >= static_cast<std::uint32_t>(firstRow)) {
    const std::string address = "A" + std::to_string(firstRow) + ":" + office::columnLetters(static_cast<std::uint32_t>(lastColumn - 1)) +
                                std::to_string(used);
    if (auto block = wb.rangeValue(1, address)) rows = std::move(*block);
  }
  return rows;
}

std::string dataFile(const std::string& name) {
  const std::string dir = rt::taskDataDir();
  const auto found = rt::findInDir(dir, name);
  if (!found) return {};
  const std::string path = (std::filesystem::path(dir) / *found).string();
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

}  // namespace vab::ledger::sheets
