#include "util/files_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"
#include "util/libraries.h"

namespace vab {

using rt::Value;
namespace fs = std::filesystem;

namespace {

// A directory text as a real directory path, without a trailing separator; "" when it cannot
// be mapped.
std::string realDir(std::string_view dir) {
  std::string out;
  if (!rt::tryResolvePath(rt::taskDataDir(), dir, out)) return {};
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool notNumericChar(char32_t c) {
  static const std::u32string_view kSigns = U"/><|#!%=+";
  std::string s;
  rt::utf8Append(s, c);
  return rt::isAlphaFirst(s) || kSigns.find(c) != std::u32string_view::npos;
}

bool anyNotNumeric(std::string_view s) {
  for (size_t pos = 0; pos < s.size();)
    if (notNumericChar(rt::utf8Decode(s, pos))) return true;
  return false;
}

// The first file of the data directory matching the mask, in name order.
std::optional<fs::path> firstMatch(const std::string& mask) {
  std::string dir = rt::taskDataDir();
  std::string pattern = mask;
  const size_t cut = mask.find_last_of("\\/");
  if (cut != std::string::npos) {
    dir = realDir(mask.substr(0, cut + 1));
    pattern = mask.substr(cut + 1);
  }
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir.empty() ? "." : dir, ec))
    if (e.is_regular_file(ec) && rt::fileMaskMatch(pattern, e.path().filename().string())) found.push_back(e.path());
  if (found.empty()) return std::nullopt;
  return *std::min_element(found.begin(), found.end());
}

std::optional<std::tm> stampOf(const std::string& mask) {
  auto p = firstMatch(mask);
  struct stat st {};
  if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  return tm;
}

// The maker's directory library: 1 creates the directory, 3 makes it the calling task's current
// directory. Answers 0 when done, 1 otherwise.
Value fentaro(rt::Args a) {
  const int op = static_cast<int>(a[1].numberOr(0));
  const std::string dir = realDir(rt::alltrim(a[2].stringOr("")));
  if (dir.empty()) return Value(1);
  std::error_code ec;
  if (op == 1) return Value(fs::create_directories(dir, ec) || fs::is_directory(dir, ec) ? 0 : 1);
  if (op == 3) {
    if (!fs::is_directory(dir, ec)) return Value(1);
    rt::setTaskDataDir(dir);
    return Value(0);
  }
  return Value(1);
}

}  // namespace

bool DIRVALT(const Value& dirV, const Value& noQuit) {
  VAB_PROC("DIRVALT");
  const std::string target(rt::alltrim(dirV.stringOr("")));
  if (target.empty()) return true;
  const std::string before = realDir("");
  const std::string wanted = realDir(target);
  if (!wanted.empty() && rt::sameFileName(wanted, before)) return true;
  if (const int64_t lib = DLLLOAD_R(Value("FENTARO"))) libraryCall(lib, "Fentaro", {Value(3), Value(target)});
  if (!wanted.empty() && rt::sameFileName(realDir(""), wanted)) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Könyvtárváltás hiba !\r\n" + target + " nem elérhető !")});
  if (rt::isEmpty(noQuit)) util::callIfExists("RQUIT");
  return false;
}

std::string ABSPATH(const std::string& file) {
  const std::string search = file.find('.') == std::string::npos ? file + ".DBF" : file;
  const std::string found = FILEPATH(search);
  std::string dir = rt::taskDataDir();
  if (!found.empty() && found != search) dir = realDir(found.substr(0, found.size() - search.size()));
  std::error_code ec;
  fs::path canon = fs::weakly_canonical(dir, ec);
  std::string d = ec ? dir : canon.string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d + "/" + file;
}

rt::Date FILEDATE(const std::string& mask) {
  auto tm = stampOf(mask);
  return tm ? rt::Date::fromYmd(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday) : rt::Date();
}

std::string FILETIME(const std::string& mask) {
  auto tm = stampOf(mask);
  if (!tm) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm->tm_hour, tm->tm_min, tm->tm_sec);
  return buf;
}

int FILESMAX() { return 90; }
int KODTABL() { return 852; }

bool ISNUMCHAR(const Value& textV, Value* decimals) {
  std::string t = rt::strtran(rt::ltrim(textV.stringOr("")), ",");
  if (t.empty() || !(rt::isDigitFirst(t) || t[0] == '-')) return false;
  const size_t n = rt::utf8Length(t);
  if (n >= 3 && rt::substr(t, static_cast<int64_t>(n) - 2, 1) == ".") {
    if (decimals) *decimals = Value(2);
  } else if (rt::isDigitFirst(rt::right(t, 1))) {
    if (decimals) *decimals = Value(0);
  } else {
    return false;
  }
  return !anyNotNumeric(t);
}

bool R_DATMEZO(std::string_view text) { return rt::at(".", text) == 5 && rt::rat(".", text) == 8; }

bool NINCSALPHA(const Value& v) {
  if (!v.isString()) return true;
  const std::string_view t = rt::alltrim(v.asString());
  if (rt::utf8Length(t) == 10 && R_DATMEZO(t)) return false;
  return !anyNotNumeric(t);
}

bool ISNUMCHARA(const Value& rows, int column) {
  if (!rows.isArray()) return true;
  for (const auto& row : rows.asArray()->items) {
    Value item;
    if (row.isArray() && column >= 1 && static_cast<size_t>(column) <= row.asArray()->items.size())
      item = row.asArray()->items[static_cast<size_t>(column - 1)];
    if (!NINCSALPHA(item)) return false;
  }
  return true;
}

VAB_REGISTER(util_files_paths) {
  using rt::Args;
  registerLibraryModule("FENTARO", {{"Fentaro", fentaro}});
  rt::registerFunction("DIRVALT", [](Args a) { return Value(DIRVALT(a[1], a[2])); }, 1, 2);
  rt::registerFunction("ABSPATH", [](Args a) { return Value(ABSPATH(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("FILEDATE", [](Args a) { return Value(FILEDATE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("FILETIME", [](Args a) { return Value(FILETIME(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("FILESMAX", [](Args) { return Value(FILESMAX()); }, 0, 0, true);
  rt::registerFunction("KODTABL", [](Args) { return Value(KODTABL()); }, 0, 0, true);
  rt::registerFunction("ISNUMCHAR", [](Args a) {
    Value* dec = a.count() >= 2 ? &a.ref(2) : nullptr;
    return Value(ISNUMCHAR(a[1], dec));
  }, 1, 2, true);
  rt::registerFunction("ISNUMCHARA", [](Args a) { return Value(ISNUMCHARA(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2, true);
  rt::registerFunction("NINCSALPHA", [](Args a) { return Value(NINCSALPHA(a[1])); }, 1, 1, true);
  rt::registerFunction("R_DATMEZO", [](Args a) { return Value(R_DATMEZO(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab
