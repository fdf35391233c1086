#include "tax/online/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "tax/online/notices.h"
#include "tax/online/requests.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::tax {

namespace fs = std::filesystem;
using rt::Value;

namespace {

std::mutex gMutex;
std::optional<bool> gProduction;            // guarded by gMutex
std::function<void(int)> gWait;             // guarded by gMutex
std::atomic<unsigned> gTempCounter{0};

void wait(int hundredths) {
  std::function<void(int)> w;
  {
    std::lock_guard lock(gMutex);
    w = gWait;
  }
  if (w) w(hundredths);
  else rt::taskSleep(hundredths * 10);
}

fs::path dataDir() { return fs::path(rt::taskDataDir()); }

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A file name that stays in its folder: no separator, not "." or "..", not empty.
bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Writes `text` to `target` owner-only: a new file beside it, then renamed over it.
bool writePrivate(const fs::path& target, std::string_view text) {
  const fs::path tmp = target.parent_path() /
                       ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                        std::to_string(gTempCounter.fetch_add(1)) + ".part");
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && rt::writeAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool makeFolder(const fs::path& p, const char* name) {
  std::error_code ec;
  if (isDir(p)) return true;
  if (fs::create_directory(p, ec) && !ec) {
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
  }
  tellClerk("", "", std::string(name) + " alkönyvtár létrehozása nem sikerült !");
  return false;
}

rt::Date localDate(fs::file_time_type t) {
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  ::localtime_r(&tt, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

std::string exchangePath(std::string_view relative) {
  std::string rel(relative);
  for (char& c : rel)
    if (c == '\\') c = '/';
  return (dataDir() / rel).string();
}

bool DIRSTRUELL() {
  const fs::path base = dataDir();
  // The current directory is left alone: the folders are made by their full paths, so other
  // threads of the process never see it change.
  if (isDir(base / "xmlkuld")) return true;
  if (!makeFolder(base / "xmlkuld", "xmlkuld")) return false;
  if (!makeFolder(base / "xmlkuld" / "xmlment", "xmlment")) return false;
  if (!isDir(base / "xmlfogad")) {
    if (!makeFolder(base / "xmlfogad", "xmlfogad")) return false;
    if (!makeFolder(base / "xmlfogad" / "xmlment", "xmlment")) return false;
  }
  return true;
}

bool ONLSZELES() {
  std::lock_guard lock(gMutex);
  if (!gProduction) {
    std::error_code ec;
    gProduction = !fs::exists(dataDir() / "OSZTESZT.TXT", ec);
  }
  return *gProduction;
}

bool OSXMLMENT() { return true; }

std::string UZFILENEV(std::string_view path) {
  static constexpr std::pair<const char*, const char*> kNames[] = {
      {"_T.", "_Token."}, {"_I.", "_Számla."}, {"_S.", "_Státusz."}};
  for (const auto& [suffix, shown] : kNames)
    if (path.find(suffix) != std::string_view::npos) return rt::strtran(path, suffix, shown);
  return std::string(path);
}

bool writeRequestFile(std::string_view name, std::string_view text) {
  if (!plainName(name)) return false;
  const fs::path folder = dataDir() / "xmlkuld";
  if (!isDir(folder)) return false;
  return writePrivate(folder / std::string(name), text);
}

bool keepCopy(const std::string& path) {
  const fs::path from(path);
  std::string text;
  if (!rt::readFile(path, text)) return false;
  const fs::path folder = from.parent_path() / "xmlment";
  if (!isDir(folder)) return false;
  return writePrivate(folder / from.filename(), maskedCopyText(text));
}

bool writeAnswerFile(std::string_view name, std::string_view text) {
  if (!plainName(name)) return false;
  const fs::path folder = dataDir() / "xmlfogad";
  if (!isDir(folder)) return false;
  return writePrivate(folder / std::string(name), text);
}

void exchangeWait(int hundredths) { wait(hundredths); }

Value OSXMLFOGAD(const std::string& given, int kind, const Value& number) {
  // "xmlfogad/NAME" stands in the task's data directory.
  const std::string file = fs::path(given).is_absolute() ? given : exchangePath(given);
  Value result;
  switch (kind) {
    case 5: result = util::callOrSay("TOKENOLV", {Value(file)}, "Az online számla token válasz feldolgozása (TOKENOLV)"); break;
    case 1: result = util::callOrSay("SZLAOLV", {Value(file)}, "Az online számla válasz feldolgozása (SZLAOLV)"); break;
    case 3:
      result = util::callOrSay("STATUSOLV", {Value(file), number}, "Az online számla státusz válasz feldolgozása (STATUSOLV)");
      break;
    case 4:
      result = util::callOrSay("ADOSZOLV", {Value(file), number}, "Az adószám lekérdezés válasz feldolgozása (ADOSZOLV)");
      break;
    default: break;
  }
  std::error_code ec;
  if (OSXMLMENT() && fs::exists(file, ec)) {
    wait(50);
    keepCopy(file);
  }
  fs::remove(file, ec);
  return result;
}

void OSTOROL(const Value& listing, const std::string& folder) {
  if (!listing.isArray()) return;
  const rt::Date limit = rt::clock::today() - 180;
  std::string dir = folder;
  for (char& c : dir)
    if (c == '\\') c = '/';
  // Only the exchange folders of the data directory are cleaned.
  if (!rt::insideTaskDataDir(dir)) return;
  const fs::path base = fs::path(rt::resolveTaskPath(dir));
  for (const Value& entry : listing.asArray()->items) {
    if (!entry.isArray() || entry.asArray()->size() < 3) continue;
    const std::string name = entry.asArray()->at(1).stringOr("");
    const Value date = entry.asArray()->at(3);
    if (!plainName(name) || !date.isDate() || date.asDate().empty() || !(date.asDate() < limit)) continue;
    std::error_code ec;
    const fs::path p = base / name;
    if (fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
  }
}

void OSTAKARIT() {
  std::vector<std::string> folders = {"xmlkuld/", "xmlfogad/"};
  if (OSXMLMENT()) {
    folders.push_back("xmlkuld/xmlment/");
    folders.push_back("xmlfogad/xmlment/");
  }
  for (const std::string& folder : folders) {
    const fs::path dir = dataDir() / folder;
    std::error_code ec;
    std::vector<Value> listing;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!it->is_regular_file(ec) || !rt::fileMaskMatch("*.xml", name)) continue;
      const auto size = it->file_size(ec);
      listing.push_back(Value::array({Value(name), Value::number(static_cast<double>(size)),
                                      Value(localDate(it->last_write_time(ec)))}));
    }
    if (listing.size() > 50) OSTOROL(Value::array(std::move(listing)), folder);
  }
}

std::string DISPRESPONSE(const HttpAnswerInfo& a) {
  const auto text = [](const Value& v) { return std::string(rt::ltrim(DATATOSTR(v))); };
  const std::string shown = "received      :" + text(a.received) + "bytes\r\n" +
                            "start line    :" + text(a.startLine) + "\r\n" +
                            "content type  :" + text(a.contentType) + "\r\n" +
                            "content length:" + text(a.contentLength) + "\r\n" +
                            "last modified :" + text(a.lastModified) + "\r\n" +
                            "cookies       :" + text(a.cookies) + "\r\n" + "This is the response content...";
  util::callIfExists("MESSAGEBOX", {Value(), Value(), Value(shown)});
  return shown;
}

namespace exchange_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gProduction.reset();
}
void setWait(std::function<void(int)> w) {
  std::lock_guard lock(gMutex);
  gWait = std::move(w);
}
}  // namespace exchange_detail

VAB_REGISTER(tax_exchange_files) {
  using rt::Args;
  rt::registerFunction("DIRSTRUELL", [](Args) { return Value(DIRSTRUELL()); }, 0, 0);
  rt::registerFunction("ONLSZELES", [](Args) { return Value(ONLSZELES()); }, 0, 0);
  rt::registerFunction("OSXMLMENT", [](Args) { return Value(OSXMLMENT()); }, 0, 0);
  rt::registerFunction("UZFILENEV", [](Args a) { return Value(UZFILENEV(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("OSXMLFOGAD", [](Args a) {
    return OSXMLFOGAD(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), a[3]);
  }, 2, 3);
  rt::registerFunction("OSTAKARIT", [](Args) { OSTAKARIT(); return Value(); }, 0, 0);
  rt::registerFunction("OSTOROL", [](Args a) { OSTOROL(a[1], a[2].stringOr("")); return Value(); }, 2, 2);
  rt::registerFunction("DISPRESPONSE", [](Args a) {
    // By name the answer comes as {received, start line, content type, length, modified, cookies}.
    HttpAnswerInfo info;
    if (a[1].isArray()) {
      const auto& v = a[1].asArray()->items;
      Value* slots[] = {&info.received, &info.startLine, &info.contentType, &info.contentLength, &info.lastModified,
                        &info.cookies};
      for (size_t i = 0; i < 6 && i < v.size(); ++i) *slots[i] = v[i];
    }
    return Value(DISPRESPONSE(info));
  }, 1, 1);
}

}  // namespace vab::tax
