#include "stock/stocktaking/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "stock/stocktaking/selection.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab::stock::count {

namespace fs = std::filesystem;
using office::SheetCell;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kScannerFolder = "ZEBEXROL";
constexpr const char* kScannerName = "LELTAR.TXT";
constexpr const char* kNoData = "Nincs feldolgozandó adat !";
constexpr const char* kNothingChosen = "Nem választott ki állományt !";
constexpr const char* kColumnLetters = "ABCDEFGHIJKL";

using vab::say;
bool yes(const std::string& text) {
  return rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), Value("IN")}).stringOr("")) == "I";
}

// The entry of `dir` named `name` in any case, else `dir`/`name` as given.
fs::path entryIn(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  const std::string wanted = rt::upper(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (rt::upper(it->path().filename().string()) == wanted) return it->path();
  return dir / name;
}

// The time of last change of a file as local broken-down time; nullopt when it has none.
std::optional<std::tm> changedAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}

// The article number as the article key sample types it: a number when A_KULCS is numeric,
// else text padded or cut to its width.
Value articleOfText(const std::string& text, const Value& sample) {
  if (sample.isNumeric()) return Value::number(rt::parseNumber(text), 0);
  const size_t width = sample.isString() ? rt::utf8Length(sample.asString()) : 14;
  return Value(rt::padr(std::string(rt::utf8Left(text, width)), width));
}

Value finishRows(std::vector<Value>& rows) {
  if (rows.empty()) return Value();
  return Value::array(std::move(rows));
}

// The column layout: article column, quantity column (also the last column read), first row.
struct Layout {
  int article = 1, quantity = 3, firstRow = 1;
};

// LELTOSZL.TXT through the data path list; a line counts only with a value above 0. False (said)
// when the columns it gives cannot be read.
bool readLayout(Layout& l) {
  const std::string found = FILEPATH("LELTOSZL.TXT");
  if (!found.empty()) {
    std::string text;
    if (rt::readFile(realPath(found), text)) {
      int* targets[] = {&l.article, &l.quantity, &l.firstRow};
      size_t pos = 0;
      for (int* slot : targets) {
        if (pos > text.size()) break;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const double v = rt::parseNumber(std::string_view(text).substr(pos, end - pos));
        if (v >= 1 && v < 1e6) *slot = static_cast<int>(v);
        pos = end + 1;
      }
    }
  }
  if (l.quantity < 1 || l.quantity > 12 || l.article > l.quantity) {
    say("A LELTOSZL.TXT oszlopai nem használhatók (cikkszám: " + std::to_string(l.article) + ", mennyiség: " +
        std::to_string(l.quantity) + ") !|A mennyiség oszlopa A és " + std::string(1, kColumnLetters[11]) +
        " között, a cikkszámé előtte lehet.");
    return false;
  }
  return true;
}

// The rows of one sheet by the layout.
std::vector<Value> sheetRows(const office::SheetData& sheet, const Layout& l) {
  const Value sample = rt::publics::get("A_KULCS");
  std::vector<Value> rows;
  rows.reserve(sheet.rows);
  for (std::uint32_t r = static_cast<std::uint32_t>(l.firstRow); r <= sheet.rows; ++r) {
    const SheetCell& a = sheet.at(r - 1, static_cast<std::uint32_t>(l.article - 1));
    const SheetCell& q = sheet.at(r - 1, static_cast<std::uint32_t>(l.quantity - 1));
    if (q.kind != SheetCell::Kind::Number) continue;
    Value article;
    if (sample.isNumeric()) {
      if (a.kind == SheetCell::Kind::Number) article = Value::number(a.number, 0);
      else if (a.kind == SheetCell::Kind::Text) article = Value::number(rt::parseNumber(a.text), 0);
    } else if (a.kind == SheetCell::Kind::Number) {
      article = articleOfText(std::string(rt::ltrim(rt::str(rt::roundHalfAway(a.number, 0), 12, 0))), sample);
    } else if (a.kind == SheetCell::Kind::Text) {
      article = articleOfText(a.text, sample);
    }
    if (article.isNil() || rt::isEmpty(article)) continue;
    rows.push_back(Value::array({article, Value::number(q.number, 3), Value(0), Value(0)}));
  }
  return rows;
}

// One workbook read; false (said, naming the file) when it cannot be read.
bool readBook(const std::string& path, const Layout& l, std::vector<Value>& rows) {
  office::SheetData sheet;
  const std::string error = office::readFirstSheet(path, sheet);
  if (!error.empty()) {
    say("A munkafüzet nem olvasható: " + fs::path(path).filename().string() + "|" + error);
    return false;
  }
  rows = sheetRows(sheet, l);
  return true;
}

// The number that ends a file's name before its extension (units, then tens): 0 when none.
int familyNumber(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t end = dot == std::string::npos ? name.size() : dot;
  if (end == 0 || !std::isdigit(static_cast<unsigned char>(name[end - 1]))) return 0;
  int n = name[end - 1] - '0';
  if (end >= 2 && std::isdigit(static_cast<unsigned char>(name[end - 2]))) n += 10 * (name[end - 2] - '0');
  return n;
}

// A name matches the family mask in any case, "*" standing for any run of characters.
bool matchesMask(const std::string& name, const std::string& mask) {
  const size_t star = mask.find('*');
  const std::string n = rt::upper(name), m = rt::upper(mask);
  if (star == std::string::npos) return n == m;
  const std::string head = m.substr(0, star), tail = m.substr(star + 1);
  return n.size() >= head.size() + tail.size() && n.compare(0, head.size(), head) == 0 &&
         n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<std::string> chooseFile(const std::string& description, const std::string& patterns, const std::string& name) {
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.directory = rt::taskDataDir();
  o.fileName = name;
  o.filters = {{description, patterns}};
  const std::optional<std::string> chosen = gui::fileDialog(o);
  if (!chosen || chosen->empty()) {
    say(kNothingChosen);
    return std::nullopt;
  }
  return FROM_WIN(*chosen);
}

std::optional<std::string> chooseWorkbook() {
  std::optional<std::string> chosen = chooseFile("Excel", "*.xls;*.xlsx", "Leltár");
  if (chosen && !fs::exists(*chosen)) {
    say("Nem található a munkafüzet: " + *chosen);
    return std::nullopt;
  }
  return chosen;
}

// The count selected for the run ends however the import ends.
struct Selected {
  bool on = false;
  ~Selected() {
    if (on) LELTARRESET();
  }
};

}  // namespace

std::string scannerFile() {
  const fs::path dir = entryIn(fs::path(rt::taskDataDir()), kScannerFolder);
  return entryIn(dir, kScannerName).string();
}

std::string scannerBackupPath(const std::string& source) {
  const std::optional<std::tm> tm = changedAt(source);
  if (!tm) return {};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min);
  const fs::path p(source);
  return (entryIn(p.parent_path(), "MENTES") / (rt::upper(p.stem().string()) + "_" + stamp + ".TXT" + rt::upper(p.extension().string())))
      .string();
}

std::string unrecognisedFileName(const std::string& source) {
  const fs::path p(source);
  return (p.parent_path() / ("_" + rt::upper(p.filename().string()))).string();
}

bool readScannerFile(const std::string& path, bool scannerExport, ScannerRead& out) {
  VAB_PROC("LELTTXTOLV");
  out = ScannerRead{};
  out.source = path;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    say("Nem található a leltár állomány: " + path);
    return false;
  }
  if (scannerExport) {
    out.backup = scannerBackupPath(path);
    if (out.backup.empty()) {
      say("A leltár állomány nem olvasható: " + path);
      return false;
    }
    if (fs::exists(out.backup, ec)) {
      say("A leltár feldolgozása már megtörtént,|nem ismételhető !");
      return false;
    }
  }
  std::string error;
  if (!rt::readFile(path, out.content, &error)) {
    say("A leltár állomány nem olvasható: " + path + (error.empty() ? "" : "|" + error));
    return false;
  }
  if (!rt::functionExists("VKKeresU")) {
    // The barcode look-up is the installation's own routine; without it no line can be told.
    util::callOrSay("VKKeresU", {}, "A vonalkód keresés (VKKeresU)");
    return false;
  }
  std::vector<Value> rows;
  rows.reserve(100);
  std::string unknown;
  const std::string& text = out.content;
  for (size_t pos = 0;;) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) break;
    const std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double code = rt::parseNumber(std::string_view(line).substr(0, comma));
    const double quantity = rt::parseNumber(std::string_view(line).substr(comma + 1));
    const Value article = rt::callFunction("VKKeresU", {Value::number(code, 0)});
    if (article.isNil() || rt::isEmpty(article)) {
      unknown += line + "\r\n";
      ++out.unrecognised;
      continue;
    }
    rows.push_back(Value::array({article, Value::number(quantity, 3)}));
  }
  if (out.unrecognised > 0) {
    out.unrecognisedFile = unrecognisedFileName(path);
    if (!rt::writeFileAtomic(out.unrecognisedFile, unknown, &error)) {
      say("A nem értelmezhető vonalkódok nem írhatók ki: " + out.unrecognisedFile + (error.empty() ? "" : "|" + error));
      out.unrecognisedFile.clear();
    }
  }
  out.rows = finishRows(rows);
  return true;
}

bool backUpScannerFile(const ScannerRead& read) {
  if (read.backup.empty()) return true;
  const fs::path target(read.backup);
  std::error_code ec;
  auto kept = [&](const std::string& why) {
    say("A leltár állomány mentése nem sikerült: " + read.backup + (why.empty() ? "" : "|" + why) +
        "|Az állomány a helyén marad, a leltárba nem került be semmi.");
    return false;
  };
  fs::create_directories(target.parent_path(), ec);
  if (ec) return kept(ec.message());
  std::string error;
  if (!rt::writeFileAtomic(read.backup, read.content, &error)) return kept(error);
  std::string back;
  if (!rt::readFile(read.backup, back, &error) || back != read.content) return kept(error);
  // The scanner may still be finishing its export: a short pause before the erase.
  gui::sleep(500);
  fs::remove(read.source, ec);
  if (ec) say("A leltár állomány nem törölhető: " + read.source + "|" + ec.message());
  return true;
}

Value readCountSheet(const std::string& path) {
  VAB_PROC("LELTEXCOLV");
  Layout l;
  if (!readLayout(l)) return Value();
  std::vector<Value> rows;
  if (!readBook(path, l, rows)) return Value();
  return finishRows(rows);
}

Value readCountSheets(const std::string& chosen) {
  VAB_PROC("LELTEXCOLV");
  Layout l;
  if (!readLayout(l)) return Value();
  const fs::path p(chosen);
  std::string mask = p.filename().string();
  if (const size_t dot = mask.rfind('.'); dot != std::string::npos && dot > 0) mask[dot - 1] = '*';
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && matchesMask(it->path().filename().string(), mask)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  std::vector<Value> result(files.size());
  for (const fs::path& f : files) {
    const int n = familyNumber(f.filename().string());
    // Only numbers within the files found have a place in the result.
    if (n <= 0 || static_cast<size_t>(n) > files.size()) continue;
    std::vector<Value> rows;
    if (!readBook(f.string(), l, rows)) return Value();
    result[static_cast<size_t>(n) - 1] = finishRows(rows);
  }
  return Value::array(std::move(result));
}

Value LELTTXTOLV(Value& count, Value& name, const Value& scanner) {
  std::string path;
  const bool scannerExport = !rt::isEmpty(scanner);
  if (scannerExport) {
    path = scannerFile();
  } else {
    const std::optional<std::string> chosen = chooseFile("Leltár", "*.TXT;*.txt", "");
    if (!chosen) return Value();
    path = *chosen;
  }
  ScannerRead read;
  count = Value(0);
  if (!readScannerFile(path, scannerExport, read)) return Value();
  count = Value(read.unrecognised);
  if (!read.unrecognisedFile.empty()) name = Value(read.unrecognisedFile);
  if (scannerExport && !backUpScannerFile(read)) return Value();
  return read.rows;
}

Value LELTEXCOLV() {
  const bool family = util::logicalIfExists("LFOGASZ", {}, false);
  const std::optional<std::string> chosen = chooseWorkbook();
  if (!chosen) return Value();
  return family ? readCountSheets(*chosen) : readCountSheet(*chosen);
}

void LELTOLV(const Value& source, const Value& scanner) {
  VAB_PROC("LELTOLV");
  ScannerRead read;
  Value rows;
  const bool text = !rt::isEmpty(source);
  const bool scannerExport = text && !rt::isEmpty(scanner);
  if (text) {
    std::string path;
    if (scannerExport) {
      path = scannerFile();
    } else if (const std::optional<std::string> chosen = chooseFile("Leltár", "*.TXT;*.txt", "")) {
      path = *chosen;
    }
    if (!path.empty() && readScannerFile(path, scannerExport, read)) rows = read.rows;
  } else if (const std::optional<std::string> chosen = chooseWorkbook()) {
    // The count takes one workbook's rows; the family of workbooks is the frozen-stock posting's.
    rows = readCountSheet(*chosen);
  }
  if (!rows.isArray() || rows.asArray()->size() == 0) {
    say(kNoData);
    return;
  }
  rt::PrivateScope scope;
  Selected selected;
  // Without a chosen count nothing is written and the scanner's file stays where it is.
  if (!LELTARSET()) return;
  selected.on = true;
  if (scannerExport && !backUpScannerFile(read)) return;
  const Value lines = countLines();
  Value area;
  if (!DBSELECT(lines, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  size_t written = 0;
  for (const Value& row : rows.asArray()->items) {
    const Value article = row.isArray() && row.asArray()->size() >= 2 ? row.asArray()->at(1) : Value();
    if (article.isNil() || rt::isEmpty(article)) continue;
    if (!DB_IO(lines, DBIO_APPEND)) {
      say("A leltár sor nem írható ki, a betöltés megszakadt !|Beírt sorok: " + std::to_string(written) + " db.");
      return;
    }
    w->fieldPut(1, Value::number(static_cast<double>(w->recNo()), 0));
    w->fieldPut(2, article);
    w->fieldPut(3, Value::number(row.asArray()->at(2).numberOr(0), 3));
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
    ++written;
  }
  selected.on = false;
  LELTARRESET();
  std::string report = "Feldolgozott adatsor: " + std::to_string(rows.asArray()->size()) + " db.";
  if (read.unrecognised == 0) {
    say(report);
    return;
  }
  report += "|Nem értelmezhető vonalkód: " + std::to_string(read.unrecognised) + " db.|Ld.:" + read.unrecognisedFile;
  if (!yes(report + "|Megtekinti a tartalmát ?")) return;
  std::string shown;
  rt::readFile(read.unrecognisedFile, shown);
  callIfExists("MEDIT", {Value(shown),
                         Value::array({Value(0), Value(0), Value(23), Value(79), Value(), Value(true), Value(3), Value(1)}),
                         Value("Nem értelmezhető vonalkód(ok)"), Value(false), Value(), Value(true)});
}

VAB_REGISTER(stock_count_import) {
  rt::registerEntryPoint("LELTOLV", [](Args a) { LELTOLV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("LELTTXTOLV", [](Args a) {
    Value count, name;
    if (a.count() >= 2) name = a[2];
    const Value rows = LELTTXTOLV(count, name, a[3]);
    if (a.count() >= 1) a.ref(1) = count;
    if (a.count() >= 2) a.ref(2) = name;
    return rows;
  }, 0, 3);
  rt::registerFunction("LELTEXCOLV", [](Args) { return LELTEXCOLV(); }, 0, 0);
}

}  // namespace vab::stock::count
