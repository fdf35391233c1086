#include "sales/helpers/output_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/print/printer_device.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/report/task_part.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/lock_wait.h"

namespace vab::sales {

namespace fs = std::filesystem;
using rt::Value;
using util::callIfExists;

namespace {

constexpr size_t kMaxPorts = 9;  // the spool-file name and "PRNSLIST.TXT" hold one digit

std::mutex gMutex;
std::optional<bool> gMode;
std::optional<std::vector<std::string>> gPorts;

std::string lang(const char* hu, const char* de, const char* en) {
  const int n = util::languageIndex();
  return n == 2 ? de : n == 3 ? en : hu;
}

using vab::say;

std::string resolved(const std::string& stored) {
  std::string out;
  if (!rt::tryResolvePath(rt::taskDataDir(), stored, out)) return {};
  return out;
}

bool isFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A marker found by its bare name in the data directory.
bool here(const char* name) { return isFile(resolved(name)); }

std::string readText(const std::string& path) {
  std::string text;
  if (path.empty() || !rt::readFile(path, text)) return {};
  return text;
}

std::string firstLine(const std::string& text) {
  return std::string(rt::rtrim(std::string_view(text).substr(0, text.find_first_of("\r\n"))));
}

// The records of "PRNSLIST.TXT" or the lines of "PRINTER.TXT".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    from = end + 1;
  }
  return out;
}

bool validPort(const std::string& port) {
  return port.size() == 4 && port.starts_with("LPT") && port[3] >= '1' && port[3] <= '9';
}

// The folder text of "COPYLPTD.TXT" is taken only as a folder below the spool root: no drive,
// no root, no step upwards.
bool safeSubFolder(const std::string& sub) {
  if (sub.find(':') != std::string::npos || sub.front() == '\\' || sub.front() == '/') return false;
  for (unsigned char c : sub)
    if (c < 0x20 || c == 0x7f) return false;
  size_t from = 0;
  while (from <= sub.size()) {
    size_t end = sub.find_first_of("\\/", from);
    if (end == std::string::npos) end = sub.size();
    if (std::string_view(sub).substr(from, end - from) == "..") return false;
    from = end + 1;
  }
  return true;
}

bool insideFolder(const std::string& path, const std::string& root) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  const fs::path r = fs::weakly_canonical(root, ec);
  if (ec) return false;
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

// ---- the spool digit of a task --------------------------------------------------------------

// A digit held by the task through an open-file-description lock on "PRW<digit>.LCK" in the
// spool folder: two tasks, of this process or of another on the same machine, never hold one.
struct SpoolClaim {
  int fd = -1;
  int digit = -1;
  std::string folder;
  void release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    digit = -1;
    folder.clear();
  }
  ~SpoolClaim() { release(); }
};

SpoolClaim& claim() { return report::taskPart<SpoolClaim>(); }

bool tryLock(const std::string& path, int& fdOut) {
  // The lock file itself: nothing is created where a link planted at its name points.
  const int fd = rt::openForWrite(path, O_RDWR | O_CREAT);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    ::close(fd);
    return false;
  }
  fdOut = fd;
  return true;
}

// Waits (letting the other windows run) until the lock file can be locked; -1 after a minute
// or when the clerk gives up with Esc.
int lockWaiting(const std::string& path) {
  int fd = -1;
  return util::waitForLock([&] { return tryLock(path, fd); }, {60000, 100, false, Value()}) ? fd : -1;
}

std::string spoolFolderPath(const std::string& stored) {
  std::string dir = stored.empty() ? rt::taskDataDir() : resolved(stored);
  if (dir.empty()) rt::throwError(rt::makeError(rt::EG_OPEN, "PRNDRIVE", "The spool folder cannot be reached: " + stored, {}, "PRINT"));
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

int claimDigit(const std::string& folderStored) {
  SpoolClaim& c = claim();
  const std::string folder = spoolFolderPath(folderStored);
  if (c.fd >= 0 && c.folder == folder) return c.digit;
  c.release();
  const int first = static_cast<int>(rt::currentTask().id() % 10);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    for (int i = 0; i < 10; ++i) {
      const int d = (first + i) % 10;
      int fd = -1;
      if (tryLock((fs::path(folder) / ("PRW" + std::to_string(d) + ".LCK")).string(), fd)) {
        c.fd = fd;
        c.digit = d;
        c.folder = folder;
        return d;
      }
    }
    if (std::chrono::steady_clock::now() >= until)
      rt::throwError(rt::makeError(rt::EG_PRINT, "THREADNO", "Every spool digit is held by a running print in " + folder, {}, "PRINT"));
    rt::taskSleep(200);
  }
}

// ---- ports ----------------------------------------------------------------------------------

std::vector<std::string> portList(const std::string& folder) {
  {
    std::lock_guard lock(gMutex);
    if (gPorts) return *gPorts;
  }
  std::vector<std::string> ports;
  const std::string path = resolved(folder + "PRINTER.TXT");
  bool cut = false;
  if (!isFile(path)) {
    ports.emplace_back("LPT1");
  } else {
    for (const std::string& l : lines(readText(path))) {
      std::string e(rt::rtrim(l));
      if (e.empty()) continue;
      if (ports.size() == kMaxPorts) {
        cut = true;
        break;
      }
      ports.push_back(std::move(e));
    }
  }
  if (cut)
    say(lang("A PRINTER.TXT kilencnél több portot sorol fel, csak az első kilenc választható !",
             "PRINTER.TXT nennt mehr als neun Anschlüsse, nur die ersten neun sind wählbar !",
             "PRINTER.TXT lists more than nine ports, only the first nine can be chosen !"));
  std::lock_guard lock(gMutex);
  if (!gPorts) gPorts = ports;
  return *gPorts;
}

std::string rememberedPort(const std::string& text, const std::string& key) {
  for (const std::string& rec : lines(text))
    if (rec.size() > 5 && rec[4] == ':' && rec.compare(5, std::string::npos, key) == 0 && validPort(rec.substr(0, 4)))
      return rec.substr(0, 4);
  return {};
}

// Records the choice unless another window recorded one for the key meanwhile.
void rememberPort(const std::string& folder, const std::string& port, const std::string& key) {
  const std::string dir = spoolFolderPath(folder);
  const int fd = lockWaiting((fs::path(dir) / "PRNSLIST.LCK").string());
  if (fd < 0) {
    say(lang("A PRNSLIST.TXT foglalt, a választás nem került tárolásra.", "PRNSLIST.TXT ist gesperrt, die Wahl wurde nicht gespeichert.",
             "PRNSLIST.TXT is locked, the choice was not stored."));
    return;
  }
  std::string existing = rt::findInDir(dir, "PRNSLIST.TXT").value_or("PRNSLIST.TXT");
  const std::string path = (fs::path(dir) / existing).string();
  std::string text = readText(path);
  if (rememberedPort(text, key).empty()) {
    if (!text.empty()) text += "\r\n";
    text += port + ":" + key;
    std::string error;
    if (!rt::writeFileAtomic(path, text, &error)) say("PRNSLIST.TXT: " + error);
  }
  ::close(fd);
}

std::string choosePort(const std::vector<std::string>& ports) {
  std::vector<Value> entries;
  for (const auto& p : ports) entries.push_back(Value::array({Value(p)}));
  const Value window = Value::array({Value(4), Value(10), Value(12), Value(40), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const Value chosen = callIfExists("BOXMENU", {Value::array(std::move(entries)), Value(), Value("Nyomtató választás"), Value(1), window});
  callIfExists("ABLAKZAR");
  int n = static_cast<int>(chosen.numberOr(0));
  if (n < 1 || n > static_cast<int>(ports.size())) n = 1;
  return portNameOf(ports[static_cast<size_t>(n - 1)], n);
}

// Copies a spool file to the printer its port is mapped to. False, after a message naming the
// port and the file, when it did not get there.
bool sendSpool(const std::string& path, const std::string& port) {
  std::string error;
  const print::PortResolver resolve = print::portResolver();
  const std::optional<print::RawTarget> target = resolve ? resolve(port) : std::nullopt;
  std::string data;
  if (!target) {
    error = lang("a port nincs nyomtatóhoz rendelve", "der Anschluss ist keinem Drucker zugeordnet", "the port is mapped to no printer");
  } else if (!rt::readFile(path, data, &error)) {
  } else {
    try {
      print::RawPrinter out(*target);
      out.write(data);
      out.close();
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (error.empty()) return true;
  say(lang("A nyomtatás nem jutott el a nyomtatóra: ", "Der Druck hat den Drucker nicht erreicht: ", "The print did not reach the printer: ") +
      port + "|" + path + "|" + error);
  return false;
}

std::string positionFile(const std::string& spool) {
  const fs::path p(spool);
  std::string name = rt::upper(p.filename().string());
  if (name.ends_with(".PRN")) name.replace(name.size() - 4, 4, ".PRP");
  return (p.parent_path() / name).string();
}

void fileTime(const std::string& path, rt::Date& date, int& seconds) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  struct tm lt {};
  const time_t t = st.st_mtime;
  localtime_r(&t, &lt);
  date = rt::Date::fromYmd(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  seconds = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
}

std::string siteKey(const Value& site) {
  // Levels from here: 0 this routine, 1 SETDEVICEP, 2 its caller.
  std::string key;
  for (int level = 2; level <= 6; ++level) {
    const std::string name = rt::procName(level);
    if (name.empty()) continue;
    key += name;
    if (level == 2) key += std::to_string(site.isNumeric() ? site.asInt() : 0);
  }
  return key;
}

}  // namespace

std::string portNameOf(const std::string& entry, int position) {
  if (entry.size() >= 4) {
    const std::string last = entry.substr(entry.size() - 4);
    if (validPort(last)) return last;
  }
  return "LPT" + std::to_string(position);
}

bool spoolStale(const rt::Date& fileDate, int fileSeconds, const rt::Date& nowDate, int nowSeconds) {
  const int64_t days = static_cast<int64_t>(nowDate.julian()) - fileDate.julian();
  if (days == 0) return nowSeconds - fileSeconds > 60;
  if (days == 1) return nowSeconds + 86400 - fileSeconds > 60;
  return days > 1;
}

bool PRNSELECT() {
  {
    std::lock_guard lock(gMutex);
    if (gMode) return *gMode;
  }
  const bool on = here("COPYLPT.TXT") && !here("COPYLPTN.TXT");
  std::lock_guard lock(gMutex);
  if (!gMode) gMode = on;
  return *gMode;
}

std::string PRNDRIVE() {
  std::string base;
  if (const auto c = rt::driveRoot('C')) base = insideFolder(rt::taskDataDir(), *c) ? "" : "C:\\";
  else base = rt::workDir() + "/";
  if (here("COPYLPTD.TXT")) {
    const std::string sub = firstLine(readText(resolved("COPYLPTD.TXT")));
    if (!sub.empty() && safeSubFolder(sub)) base += sub;
  }
  return base;
}

std::string THREADNO() { return std::to_string(claimDigit(PRNDRIVE())); }

std::string PROCLIST() {
  VAB_PROC("PROCLIST");
  return siteKey(Value());
}

int SECONDSC(const std::string& time) {
  auto num = [](std::string_view s) { return static_cast<int>(rt::val(s).value); };
  const std::string_view t(time);
  if (t.size() < 2) return 0;
  return num(t.substr(0, 2)) * 3600 + (t.size() >= 5 ? num(t.substr(3, 2)) * 60 : 0) + num(t.substr(t.size() - 2));
}

void SAVCOLPOS(const std::string& spool) {
  if (spool.empty()) return;
  const int row = static_cast<int>(R_P_ROW().numberOr(0));
  const int col = static_cast<int>(R_P_COL().numberOr(0));
  std::string text = rt::padl(std::to_string(row), 5) + rt::padl(std::to_string(col), 5);
  rt::writeFileAtomic(positionFile(rt::resolveTaskPath(spool)), text);
}

void GETCOLPOS(const std::string& spool) {
  const std::string text = readText(positionFile(rt::resolveTaskPath(spool)));
  const int row = static_cast<int>(rt::val(text).value);
  const int col = text.size() > 5 ? static_cast<int>(rt::val(std::string_view(text).substr(5)).value) : 0;
  print::PrinterDevice::setPrc(row, col);
}

void SETDEVICEP(const Value& site) {
  VAB_PROC("SETDEVICEP");
  rt::currentTask().settings.device = "PRINTER";
  if (!PRNSELECT()) return;
  const std::string folder = PRNDRIVE();
  const std::vector<std::string> ports = portList(folder);
  std::string port;
  if (ports.size() <= 1) {
    port = portNameOf(ports.empty() ? std::string("LPT1") : ports[0], 1);
  } else {
    std::string key;
    {
      VAB_PROC("PROCLIST");  // the key counts its levels from here, as PROCLIST does
      key = siteKey(site);
    }
    const std::string dir = spoolFolderPath(folder);
    const auto listName = rt::findInDir(dir, "PRNSLIST.TXT");
    port = listName ? rememberedPort(readText((fs::path(dir) / *listName).string()), key) : std::string();
    if (port.empty()) {
      port = choosePort(ports);
      rememberPort(folder, port, key);
    }
  }
  const std::string spool = resolved(folder + "PRW" + THREADNO() + port + ".PRN");
  bool append = false;
  if (isFile(spool)) {
    append = true;
    rt::Date date;
    int seconds = 0;
    fileTime(spool, date, seconds);
    if (spoolStale(date, seconds, rt::clock::today(), SECONDSC(rt::clock::timeString()))) {
      // Sent first; a spool that cannot be sent is kept, and this print goes behind it.
      if (sendSpool(spool, port)) {
        append = false;
        rt::taskSleep(1000);
      }
    }
  }
  if (!append) {
    std::error_code ec;
    fs::remove(positionFile(spool), ec);
  }
  print::PrinterDevice::setPrintFile(spool, append);
  if (append) GETCOLPOS(spool);
}

bool SETDEVICES(const Value& keep, const Value& flush) {
  VAB_PROC("SETDEVICES");
  const std::string current = print::PrinterDevice::printFile();
  rt::currentTask().settings.device = "SCREEN";
  if (!PRNSELECT()) return true;
  if (!rt::isEmpty(keep) || (flush.isLogical() && !flush.asLogical())) {
    SAVCOLPOS(current);
    return true;
  }
  try {
    print::PrinterDevice::close();
  } catch (const std::exception& e) {
    say(e.what());
  }
  const std::string digit = THREADNO();
  const std::string dir = spoolFolderPath(PRNDRIVE());
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && rt::fileMaskMatch("PRW" + digit + "*.PRN", e.path().filename().string()))
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  bool all = true;
  for (const std::string& name : names) {
    const std::string path = (fs::path(dir) / name).string();
    if (name.size() >= 8 && sendSpool(path, rt::upper(name.substr(4, 4)))) {
      fs::remove(path, ec);
      fs::remove(positionFile(path), ec);
    } else {
      all = false;
    }
    rt::taskSleep(1000);
  }
  if (all) claim().release();
  return all;
}

namespace output_device_detail {
void reset() {
  {
    std::lock_guard lock(gMutex);
    gMode.reset();
    gPorts.reset();
  }
  claim().release();
}
}  // namespace output_device_detail

VAB_REGISTER(sales_output_device) {
  using rt::Args;
  rt::registerFunction("SETDEVICEP", [](Args a) { SETDEVICEP(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("SETDEVICES", [](Args a) { return Value(SETDEVICES(a[1], a[2])); }, 0, 2);
  rt::registerFunction("PRNSELECT", [](Args) { return Value(PRNSELECT()); }, 0, 0);
  rt::registerFunction("PRNDRIVE", [](Args) { return Value(PRNDRIVE()); }, 0, 0);
  rt::registerFunction("THREADNO", [](Args) { return Value(THREADNO()); }, 0, 0);
  rt::registerFunction("PROCLIST", [](Args) { return Value(PROCLIST()); }, 0, 0);
  rt::registerFunction("SECONDSC", [](Args a) { return Value(SECONDSC(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("SAVCOLPOS", [](Args a) { SAVCOLPOS(a[1].stringOr("")); return Value(); }, 1, 1);
  rt::registerFunction("GETCOLPOS", [](Args a) { GETCOLPOS(a[1].stringOr("")); return Value(); }, 1, 1);
}

}  // namespace vab::sales
