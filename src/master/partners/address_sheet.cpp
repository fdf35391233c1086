#include "master/partners/address_sheet.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/office/xls_sheet.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/lookup/margin_sheet.h"
#include "util/byname.h"

namespace vab::partners {

using office::SheetCell;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr uint32_t kFirstColumn = 2;  // C, counted from 0
using Row = std::array<Value, 6>;     // columns C to H

std::string textOf(const Value& v) {
  if (v.isNumeric()) return std::string(rt::alltrim(rt::str(v.asNumber(), 20, 0)));
  return v.stringOr("");
}

Value valueOf(const SheetCell& c) {
  switch (c.kind) {
    case SheetCell::Kind::Number: return Value::number(c.number);
    case SheetCell::Kind::Text: return Value(c.text);
    default: return Value();
  }
}

SheetCell cellOf(const Value& v) {
  if (v.isNumeric()) return SheetCell::num(v.asNumber());
  if (v.isString() && !v.asString().empty()) return SheetCell::str(v.asString());
  return SheetCell{};
}

// The postal code at the start of an address: taken out of the text (every occurrence, as the
// clerks' sheets repeat it), the text trimmed and a leading dot dropped. 0 when there is none.
double takePostalCode(std::string& text, Value& into) {
  const double code = rt::val(text).value;
  if (code <= 0) return code;
  const std::string digits(rt::alltrim(rt::str(code, 20, 0)));
  into = Value(digits);
  text = rt::alltrim(rt::strtran(text, digits, ""));
  if (text.starts_with(".")) text.erase(0, 1);
  return code;
}

std::string line(const std::vector<std::string>& lines, size_t n) {
  return n <= lines.size() ? std::string(rt::alltrim(lines[n - 1])) : std::string();
}

bool beginsWith(const std::string& text, const std::string& start) { return rt::utf8Left(text, rt::utf8Length(start)) == start; }

void cleanRow(Row& e) {
  const std::string first = textOf(e[0]);
  const bool same = e[3].isString() && beginsWith(e[3].asString(), first);

  std::string work = rt::strtran(first, "Ć", "Á");
  const double code = takePostalCode(work, e[1]);
  const std::vector<std::string> lines = rt::memoLines(rt::strtran(work, "|", "\r\n"), 79);
  if (code <= 0) {
    e[0] = Value(line(lines, 1));
    e[1] = Value(rt::strtran(line(lines, 2), ".", ""));
    e[2] = Value(line(lines, 3));
  } else {
    e[0] = Value(line(lines, 1));
    e[2] = Value(line(lines, 2));
  }

  if (same) {
    e[3] = e[0];
    e[4] = e[1];
    e[5] = e[2];
    return;
  }
  if (rt::isEmpty(e[3])) return;
  std::string second = textOf(e[3]);
  for (const auto& [abbr, town] : {std::pair{"R.DOMB", "RÉTESDOMB"}, std::pair{"K.FALVA", "KELDORFALVA"}, std::pair{"K.JÁN", "KELDORSZENTJÁN"}})
    second = rt::strtran(second, abbr, town);
  takePostalCode(second, e[4]);
  const int end = VANELVCHAR(Value(second));
  if (end <= 0) return;
  e[5] = Value(std::string(rt::alltrim(rt::substr(second, end + 1))));
  const std::string town(rt::alltrim(rt::substr(second, 1, end - 1)));
  e[3] = Value(town);
  if (beginsWith(town, "KELDO") || beginsWith(town, "KÉLDO") || beginsWith(town, "KÉLDÓ")) {
    e[3] = Value("KELDORFALVA");
    e[4] = Value(7531);
  }
  if (beginsWith(e[3].asString(), textOf(e[0]))) e[4] = e[1];
}

}  // namespace

int VANELVCHAR(const Value& text) {
  const std::string t = text.stringOr("");
  int at = static_cast<int>(rt::at(" ", t));
  for (const char* mark : {",", "."}) {
    const int p = static_cast<int>(rt::at(mark, t));
    if (p > 0 && p < at) at = p;
  }
  return at;
}

std::string cleanedWorkbookName(const std::string& chosen) {
  const std::filesystem::path p(chosen);
  return (p.parent_path() / (p.stem().string() + "m.xlsx")).string();
}

std::string cleanAddressWorkbook(const std::string& path) {
  office::SheetData sheet;
  if (std::string err = office::readFirstSheet(path, sheet); !err.empty()) return err;
  std::map<std::pair<uint32_t, uint32_t>, SheetCell> changed;
  callIfExists("MOZIZ", {Value("E"), Value("Partner adatok feldolgozása"), Value(), Value(),
                         Value(static_cast<long long>(sheet.rows > 0 ? sheet.rows - 1 : 0))});
  for (uint32_t r = 1; r < sheet.rows; ++r) {
    Row e;
    for (uint32_t c = 0; c < 6; ++c) e[c] = valueOf(sheet.at(r, kFirstColumn + c));
    if (rt::isEmpty(e[0])) continue;
    cleanRow(e);
    for (uint32_t c = 0; c < 6; ++c) {
      const SheetCell cell = cellOf(e[c]);
      changed[{r, kFirstColumn + c}] = cell;
      if (cell.empty()) sheet.cells.erase({r, kFirstColumn + c});
      else sheet.cells[{r, kFirstColumn + c}] = cell;
    }
    callIfExists("MOZIZ", {Value(static_cast<long long>(r))});
  }
  callIfExists("MOZIZ", {Value("U")});

  const std::string out = cleanedWorkbookName(path);
  if (office::isXlsWorkbook(path)) return office::writeSheetWorkbook(out, sheet);
  // An .xlsx keeps its other cells, styles and sheets: the cleaned cells go into a copy.
  std::error_code ec;
  std::filesystem::copy_file(path, out, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return ec.message();
  std::string err = office::updateFirstSheet(out, changed);
  if (!err.empty()) std::filesystem::remove(out, ec);
  return err;
}

void PARTEXP() {
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.filters = {{"Excel", "*.XLS;*.XLSX"}};
  const std::optional<std::string> file = gui::fileDialog(o);
  if (!file || file->empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nem választott ki állományt !")});
    return;
  }
  if (const std::string err = cleanAddressWorkbook(*file); !err.empty()) lookup::OPENERROR(err);
}

VAB_REGISTER(partners_address_sheet) {
  rt::registerFunction("VANELVCHAR", [](Args a) { return Value(VANELVCHAR(a[1])); }, 0, 1, true);
  rt::registerEntryPoint("PARTEXP", [](Args) { return PARTEXP(), Value(); }, 0, 0);
}

}  // namespace vab::partners
