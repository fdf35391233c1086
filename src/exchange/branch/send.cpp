#include "exchange/branch/send.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "exchange/branch/screen.h"
#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/array_values.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

std::mutex gWarehouseMutex;
std::set<int> gWarehouses;

using util::arr;

// A name relative to the data directory (or a mapped drive's, or a full path) as a path here.
bool realPath(const std::string& stored, std::string& out) {
  return rt::tryResolvePath(rt::taskDataDir(), stored, out);
}

bool fileInDataDir(const std::string& name, std::string& path) {
  return realPath(name, path) && fs::is_regular_file(path);
}

// Size and CRC-32 of a file; false when it cannot be read.
bool checksum(const std::string& path, std::uint64_t& size, std::uint32_t& crc) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<unsigned char> buf(1 << 16);
  uLong c = ::crc32(0L, Z_NULL, 0);
  size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    c = ::crc32(c, buf.data(), static_cast<uInt>(n));
    size += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  crc = static_cast<std::uint32_t>(c);
  return true;
}

std::string trimUpper(const std::string& s) { return rt::upper(rt::alltrim(s)); }

}  // namespace

bool copyVerified(const std::string& from, const std::string& to, std::string* why) {
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  if (!checksum(from, size, crc)) return fail(from + ": " + std::strerror(errno));
  const fs::path target(to);
  std::string temp;
  try {
    temp = rt::createUniqueFile(target.parent_path().string(), "." + target.filename().string() + ".", ".tmp");
  } catch (const std::exception&) {
    return fail(to + ": " + std::strerror(errno));
  }
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  std::uint64_t copiedSize = 0;
  std::uint32_t copiedCrc = 0;
  if (ec || !checksum(temp, copiedSize, copiedCrc) || copiedSize != size || copiedCrc != crc) {
    fs::remove(temp, ec);
    return fail(to + ": a másolat nem egyezik a forrással");
  }
  fs::rename(temp, to, ec);
  if (ec) {
    fs::remove(temp, ec);
    return fail(to + ": " + ec.message());
  }
  rt::syncDir(target.parent_path().string());
  return true;
}

// The network folder as the file names it: folders here are matched in their own case.
std::string networkFolder() {
  std::string path, text;
  if (!fileInDataDir("FELADCEL.TXT", path) || !rt::readFile(path, text)) return {};
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

std::string FELADCEL() { return trimUpper(networkFolder()); }

bool DIR_VAN(const std::string& dir) {
  std::string path;
  std::error_code ec;
  if (realPath(dir, path)) {
    if (fs::is_directory(path, ec)) return true;
    if (fs::create_directories(path, ec) || fs::is_directory(path, ec)) return true;
  }
  screen::box("Hiba !", dir + " alkönyvtár létrehozási hiba !");
  return false;
}

rt::Value STATIRDISP(const std::string& caption) {
  const Value window = screen::open(arr({Value(10), Value(15), Value(14), Value(62), Value(), Value(true), Value(3), Value(1)}), Value(),
            Value(), Value(true));
  screen::centre(1, caption);
  screen::centre(2, "Kis türelmet...");
  return window;
}

std::string copyLine(const std::string& from, const std::string& to) {
  return rt::padc(from + " -> " + to, 45);
}

void MASOLIR(const std::string& from, const std::string& to) { screen::centre(3, copyLine(from, to)); }

bool DCOPYERROR() {
  const std::string answer = screen::box("", "A meghajtó használata során hiba lépett fel !|Ellenőrizze a floppyt vagy alkalmazzon másik lemezt !|Megkísérli mégegyszer ?", "IN");
  const bool again = answer == "I";
  if (rt::varExists("lIsmet")) rt::assignVar("lIsmet", Value(again));
  return again;
}

bool TBEFEJ() {
  if (gui::lastKey() != 27) return false;
  screen::close();
  return true;
}

bool RAKKELL(double warehouse) {
  std::lock_guard lock(gWarehouseMutex);
  if (gWarehouses.empty()) {
    if (util::logicalIfExists("LRAZUN", {}, false)) {
      Value site;
      rt::findVar("nTphKod", site);
      for (int n = 1; n <= 9; ++n)
        if (n != static_cast<int>(site.numberOr(0))) gWarehouses.insert(n);
    } else {
      std::string path, text;
      if (fileInDataDir("KPRAKKOD.TXT", path) && rt::readFile(path, text)) {
        std::size_t start = 0;
        while (start <= text.size()) {
          const auto end = text.find('\n', start);
          const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
          const double n = rt::parseNumber(rt::alltrim(line));
          if (n >= 1) gWarehouses.insert(static_cast<int>(n));
          if (end == std::string::npos) break;
          start = end + 1;
        }
      }
    }
  }
  return gWarehouses.count(static_cast<int>(warehouse)) > 0;
}

namespace send_detail {
void reset() {
  std::lock_guard lock(gWarehouseMutex);
  gWarehouses.clear();
}
}  // namespace send_detail

bool FMASOL(const std::string& file, const std::string& folder, const rt::Value& withArticles, bool& mail) {
  std::vector<Value> items{arr({Value("Az \"A:\" lemezegységre")}), arr({Value("A  \"B:\" lemezegységre")}),
                           arr({Value("Hálózaton keresztül")})};
  std::vector<Value> help{Value("Adatok kimásolása az \"A:\" lemezegységre"),
                          Value("Adatok kimásolása a \"B:\" lemezegységre"),
                          Value("Adatok továbbítása a kommunikációs rendszeren keresztül")};
  // The mail library is the mail module registered by name.
  const bool mailLibrary = rt::functionExists("KMAILKULD");
  if (mailLibrary) {
    items.push_back(arr({Value("Interneten keresztül")}));
    help.emplace_back("Adatok továbbítása a interneten keresztül");
    if (util::logicalIfExists("LSUD", {}, false)) {
      mail = true;
      return true;
    }
  }
  const Value drives = VANUSBDRIVE();
  if (drives.isArray())
    for (const Value& d : drives.asArray()->items) {
      const std::string text = "\"" + d.stringOr("") + ":\" USB meghajtóra";
      items.push_back(arr({Value(text)}));
      help.emplace_back("Adatok kimásolása " + text);
    }
  const int choice = screen::chooseBox(Value::array(items), Value::array(help), Value("Adatok továbbítása"), Value(1),
                                    arr({Value(7), Value(20), Value(15), Value(57), Value(), Value(true), Value(3),
                                         Value(1), Value::number(-1.0, 1)}));
  screen::close();
  if (choice <= 0) return false;
  std::string prefix;
  if (choice == 1) prefix = "A:";
  else if (choice == 2) prefix = "B:";
  else if (choice == 3) prefix = networkFolder();
  else if (choice == 4 && mailLibrary) {
    mail = true;
    return true;
  } else {
    prefix = items[static_cast<std::size_t>(choice - 1)].asArray()->items[0].stringOr("").substr(1, 2) + "\\";
  }
  std::string targetDir;
  if (prefix.empty() || !realPath(prefix, targetDir) || !fs::is_directory(targetDir)) {
    screen::box("", "A másolás cél területe nem található !");
    return false;
  }
  std::string source;
  realPath(folder + file, source);
  const std::string target = (fs::path(targetDir) / file).string();
  STATIRDISP("Adatmásolás folyik");
  bool good = false;
  std::string failed;  // the target that did not take its copy, as the clerk knows it
  for (;;) {
    std::string why;
    auto copyOne = [&](const std::string& shown, const std::string& from, const std::string& name) {
      MASOLIR(shown, prefix + name);
      if (copyVerified(from, (fs::path(targetDir) / name).string(), &why)) return true;
      failed = prefix + name;
      return false;
    };
    failed.clear();
    good = copyOne(folder + file, source, file);
    // The companions travel with the file: without them the transfer is not complete, so a
    // failed companion counts as a failed copy and the local file stays for the next try.
    if (good) {
      std::string companion;
      if (fileInDataDir("SZALLKOD.TXT", companion)) good = copyOne("SZALLKOD.TXT", companion, "SZALLKOD.TXT");
      const bool articles = util::markerFileFound("KOZPONT.TXT") || (lookup::TELEP_KOD() == 1 && !rt::isEmpty(withArticles));
      if (good && articles) {
        const std::string agtor = FILEPATH("AGTOR.DBF");
        std::string agtorPath;
        if (agtor.empty() || !realPath(agtor, agtorPath)) {
          good = false;
          failed = "AGTOR.DBF";
        } else {
          good = copyOne(agtor, agtorPath, "AGTOR.DBF");
        }
      }
    }
    if (good || !DCOPYERROR()) break;
  }
  screen::close();
  if (!good) {
    screen::box("", "A másolás nem volt eredményes, ismételje meg !|" + failed);
    return false;
  }
  screen::box("Rendben !", "A másolás sikeres volt !");
  std::error_code ec;
  fs::remove(source, ec);
  return true;
}

VAB_REGISTER(exchange_branch_send) {
  using rt::Args;
  rt::registerFunction("FELADCEL", [](Args) { return Value(FELADCEL()); }, 0, 0);
  rt::registerFunction("DIR_VAN", [](Args a) { return Value(DIR_VAN(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("STATIRDISP", [](Args a) { return STATIRDISP(a[1].stringOr("")); }, 0, 1);
  rt::registerFunction("MASOLIR", [](Args a) { MASOLIR(a[1].stringOr(""), a[2].stringOr("")); return Value(); }, 2, 2);
  rt::registerFunction("DCOPYERROR", [](Args) { return Value(DCOPYERROR()); }, 0, 1);
  rt::registerFunction("TBEFEJ", [](Args) { return Value(TBEFEJ()); }, 0, 0);
  rt::registerFunction("RAKKELL", [](Args a) { return Value(RAKKELL(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("FMASOL", [](Args a) {
    bool mail = false;
    const bool ok = FMASOL(a[1].stringOr(""), a[2].stringOr(""), a[3], mail);
    if (mail && a.count() >= 4) a.ref(4) = Value(true);
    return Value(ok);
  }, 1, 4);
}

}  // namespace vab::branch
