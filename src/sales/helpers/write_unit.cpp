#include "sales/helpers/write_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/fieldput.h"

namespace vab::sales {

using rt::Value;
namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::function<void(const std::string&, int)> gHook;

std::map<std::string, std::function<void(const WriteUnit&, int)>>& lineSteps() {
  static std::map<std::string, std::function<void(const WriteUnit&, int)>> m;
  return m;
}

// Filled by other modules' start-up registrations, so made on first use.
std::map<std::string, std::function<bool(const WriteUnit&)>>& steps() {
  static std::map<std::string, std::function<bool(const WriteUnit&)>> m;
  return m;
}

std::map<std::string, std::function<bool(const WriteUnit&)>>& startSteps() {
  static std::map<std::string, std::function<bool(const WriteUnit&)>> m;
  return m;
}

void hook(const std::string& step, int n) {
  if (gHook) gHook(step, n);
}

bool lockFile(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool isJournalName(const std::string& name) {
  const std::string u = rt::upper(name);
  return u.rfind("WU", 0) == 0 && u.size() > 6 && u.compare(u.size() - 4, 4, ".JRN") == 0;
}

// The journal's name: the kind and the number, letters and digits only.
std::string journalPath(const WriteUnit& u) {
  std::string number = u.number.isNumeric() ? rt::str(u.number.asNumber(), 10) : u.number.stringOr("");
  std::string name = "WU" + u.kind + "_";
  for (char c : std::string(rt::alltrim(number))) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return (fs::path(rt::taskDataDir()) / (name + ".JRN")).string();
}

std::string encode(const WriteUnit& u) {
  return rt::encodeMemFile({{"KIND", Value(u.kind)},
                            {"HEADERT", Value(u.headerTable)},
                            {"LINET", Value(u.lineTable)},
                            {"NUMFLD", Value(u.headerNumberField)},
                            {"NUMBER", u.number},
                            {"HEADER", u.header},
                            {"LINES", u.lines},
                            {"EXTRA", u.extra}});
}

bool decode(const std::string& bytes, WriteUnit& u) {
  rt::NamedValues vars;
  try {
    vars = rt::decodeMemFile(bytes);
  } catch (...) {
    return false;
  }
  for (auto& [name, v] : vars) {
    if (name == "KIND") u.kind = v.stringOr("");
    else if (name == "HEADERT") u.headerTable = v.stringOr("");
    else if (name == "LINET") u.lineTable = v.stringOr("");
    else if (name == "NUMFLD") u.headerNumberField = static_cast<int>(v.numberOr(1));
    else if (name == "NUMBER") u.number = v;
    else if (name == "HEADER") u.header = v;
    else if (name == "LINES") u.lines = v;
    else if (name == "EXTRA") u.extra = v;
  }
  return !u.kind.empty() && u.header.isArray() && u.lines.isArray();
}

void putValues(table::WorkArea* w, const Value& values, int from) {
  const auto& items = values.asArray()->items;
  for (int k = from; k <= static_cast<int>(items.size()) && k <= w->fieldCount(); ++k) {
    const Value& v = items[static_cast<size_t>(k - 1)];
    if (!v.isNil() && fitsField(w->fieldDef(k), v)) w->fieldPut(k, v);
  }
}

bool sameNumber(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isString() && b.isString() && rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

// Whatever of the unit is not in the tables yet: the header when missing, the lines from the
// first missing one, then the finishing step.
bool writeMissing(const WriteUnit& u) {
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lines)) return false;
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(u.number, false)) {
    hook("header", 0);
    if (!DB_IO(head, DBIO_APPEND)) return false;
    putValues(w, u.header, 1);
    w->fieldPut(u.headerNumberField, u.number);
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
  }
  if (!DBSELECT(lines, Value(false), Value(1))) return false;
  w = table::workAreas().currentArea();
  int have = 0;
  for (bool f = w->seek(u.number, false); f && !w->eof() && sameNumber(w->fieldGet(1), u.number); w->skip())
    if (!w->deleted()) have = std::max(have, static_cast<int>(w->fieldGet(2).numberOr(0)));
  const auto& items = u.lines.asArray()->items;
  std::function<void(const WriteUnit&, int)> lineStep;
  {
    std::lock_guard lock(gMutex);
    auto it = lineSteps().find(u.kind);
    if (it != lineSteps().end()) lineStep = it->second;
  }
  for (int i = have + 1; i <= static_cast<int>(items.size()); ++i) {
    hook("line", i);
    if (!DB_IO(lines, DBIO_APPEND)) return false;
    w->fieldPut(1, u.number);
    w->fieldPut(2, Value(i));
    if (items[static_cast<size_t>(i - 1)].isArray()) putValues(w, items[static_cast<size_t>(i - 1)], 3);
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
    if (lineStep) {
      lineStep(u, i);
      if (!DBSELECT(lines, Value(false), Value(1))) return false;
      w = table::workAreas().currentArea();
    }
  }
  hook("finish", 0);
  std::function<bool(const WriteUnit&)> step;
  {
    std::lock_guard lock(gMutex);
    auto it = steps().find(u.kind);
    if (it != steps().end()) step = it->second;
  }
  return !step || step(u);
}

}  // namespace

bool writeUnitRun(const WriteUnit& unit) {
  const std::string path = journalPath(unit);
  std::string tmp;
  try {
    tmp = rt::createUniqueFile(rt::taskDataDir(), "WUNEW", ".TMP");
  } catch (...) {
    return false;
  }
  const int fd = ::open(tmp.c_str(), O_RDWR | O_CLOEXEC);
  const std::string bytes = encode(unit);
  if (fd < 0 || !lockFile(fd) || !rt::writeAll(fd, bytes) || ::fsync(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (fd >= 0) ::close(fd);
    std::remove(tmp.c_str());
    return false;
  }
  rt::syncDir(rt::taskDataDir());
  std::function<bool(const WriteUnit&)> start;
  {
    std::lock_guard lock(gMutex);
    auto it = startSteps().find(unit.kind);
    if (it != startSteps().end()) start = it->second;
  }
  if (start && !start(unit)) {
    ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  const bool done = writeMissing(unit);
  if (done) ::unlink(path.c_str());
  ::close(fd);
  return done;
}

int writeUnitsFinish(std::string_view kind) {
  const std::string dir = rt::taskDataDir();
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (isJournalName(name)) {
      found.push_back(e.path().string());
    } else if (name.rfind("WUNEW", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0) {
      // A journal a stopped run never put in place: nothing of its document was written. One
      // just made may not be locked yet, so only those of an hour ago go.
      struct stat st {};
      if (::stat(e.path().c_str(), &st) != 0 || st.st_mtime > ::time(nullptr) - 3600) continue;
      const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC);
      if (fd >= 0 && lockFile(fd)) ::unlink(e.path().c_str());
      if (fd >= 0) ::close(fd);
    }
  }
  int finished = 0;
  // The caller's table and record, as the finishing finds them.
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* here = areas.currentArea();
  const uint32_t record = here ? here->recNo() : 0;
  for (const std::string& path : found) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat byName {}, byFd {};
    // Held: its run is still writing. Gone or replaced since it was listed: finished already.
    if (!lockFile(fd) || ::stat(path.c_str(), &byName) != 0 || ::fstat(fd, &byFd) != 0 || byName.st_ino != byFd.st_ino) {
      ::close(fd);
      continue;
    }
    std::string bytes;
    WriteUnit u;
    if (rt::readFile(path, bytes) && decode(bytes, u) && (kind.empty() || rt::upper(kind) == rt::upper(u.kind)) &&
        writeMissing(u)) {
      ::unlink(path.c_str());
      ++finished;
    }
    ::close(fd);
  }
  if (!found.empty() && back > 0) {
    areas.select(back);
    if (table::WorkArea* w = areas.currentArea(); w && record) w->goTo(record);
  }
  return finished;
}

void registerWriteUnitLineStep(const std::string& kind, std::function<void(const WriteUnit&, int)> step) {
  std::lock_guard lock(gMutex);
  lineSteps()[kind] = std::move(step);
}

void registerWriteUnitStart(const std::string& kind, std::function<bool(const WriteUnit&)> step) {
  std::lock_guard lock(gMutex);
  startSteps()[kind] = std::move(step);
}

void registerWriteUnitFinish(const std::string& kind, std::function<bool(const WriteUnit&)> step) {
  std::lock_guard lock(gMutex);
  steps()[kind] = std::move(step);
}

VAB_REGISTER(sales_write_unit) {
  // At start-up: the documents that stopped runs left half-written are finished.
  rt::registerFunction("IRASBEFEJEZ", [](rt::Args) { return Value(writeUnitsFinish()); }, 0, 0);
}

namespace write_unit_detail {
void setWriteHook(std::function<void(const std::string&, int)> h) { gHook = std::move(h); }
int journalCount() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec)) n += isJournalName(e.path().filename().string());
  return n;
}
}  // namespace write_unit_detail

}  // namespace vab::sales
