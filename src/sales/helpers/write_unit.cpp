#include "sales/helpers/write_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <algorithm>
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

std::map<std::string, std::function<bool(const WriteUnit&)>>& headerChecks() {
  static std::map<std::string, std::function<bool(const WriteUnit&)>> m;
  return m;
}

template <class Map>
typename Map::mapped_type registered(Map& m, const std::string& kind) {
  std::lock_guard lock(gMutex);
  auto it = m.find(kind);
  return it == m.end() ? typename Map::mapped_type{} : it->second;
}

// Beside a journal while its finishing step runs: a later run then knows the step began.
std::string finishMark(const std::string& journal) { return journal + ".FIN"; }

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

enum class Stage { Done, Refused, WriteFailed, FinishFailed };

// Whatever of the unit is not in the tables yet: the header when missing, the lines from the
// first missing one, then the finishing step. `journal` names the unit's journal.
Stage writeMissing(WriteUnit u, const std::string& journal) {
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lines)) return Stage::WriteFailed;
  if (!DBSELECT(head, Value(false), Value(1))) return Stage::WriteFailed;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(u.number, false)) {
    const auto check = registered(headerChecks(), u.kind);
    // Under the header lock the check and the append see the same table.
    bool held = false;
    if (check) {
      // Another station's header goes in meanwhile: waited for, with the usual question.
      while (!(held = w->lockHeader())) {
        const std::string a = rt::upper(DB_ERROR(head, DBIO_APPEND));
        if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) return Stage::WriteFailed;
      }
      const int area = table::workAreas().current();
      const bool ok = check(u);
      table::workAreas().select(area);
      if (!ok) {
        w->unlockHeader();
        return Stage::Refused;
      }
    }
    hook("header", 0);
    const bool appended = DB_IO(head, DBIO_APPEND);
    if (appended) {
      putValues(w, u.header, 1);
      w->fieldPut(u.headerNumberField, u.number);
      DB_IO(head, DBIO_COMMIT);
      DB_IO(head, DBIO_UNLOCK);
    }
    if (held) w->unlockHeader();
    if (!appended) return Stage::WriteFailed;
  }
  if (!DBSELECT(lines, Value(false), Value(1))) return Stage::WriteFailed;
  w = table::workAreas().currentArea();
  int have = 0;
  for (bool f = w->seek(u.number, false); f && !w->eof() && sameNumber(w->fieldGet(1), u.number); w->skip())
    if (!w->deleted()) have = std::max(have, static_cast<int>(w->fieldGet(2).numberOr(0)));
  const auto& items = u.lines.asArray()->items;
  const auto lineStep = registered(lineSteps(), u.kind);
  for (int i = have + 1; i <= static_cast<int>(items.size()); ++i) {
    hook("line", i);
    if (!DB_IO(lines, DBIO_APPEND)) return Stage::WriteFailed;
    w->fieldPut(1, u.number);
    w->fieldPut(2, Value(i));
    if (items[static_cast<size_t>(i - 1)].isArray()) putValues(w, items[static_cast<size_t>(i - 1)], 3);
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
    if (lineStep) {
      lineStep(u, i);
      if (!DBSELECT(lines, Value(false), Value(1))) return Stage::WriteFailed;
      w = table::workAreas().currentArea();
    }
  }
  hook("finish", 0);
  const auto step = registered(steps(), u.kind);
  if (!step) return Stage::Done;
  const std::string mark = finishMark(journal);
  std::error_code ec;
  if (fs::exists(mark, ec)) {
    u.finishBegun = true;
  } else if (const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
    rt::syncDir(rt::taskDataDir());
  }
  return step(u) ? Stage::Done : Stage::FinishFailed;
}

// Takes back what a run wrote of the unit: its lines from the last one on, then its header, so
// that a take-back stopped part way leaves a beginning that the journal completes. False when a
// record could not be had.
bool takeBack(const WriteUnit& u) {
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  if (!DBSELECT(lines, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<uint32_t> recs;
  for (bool f = w->seek(u.number, false); f && !w->eof() && sameNumber(w->fieldGet(1), u.number); w->skip())
    if (!w->deleted()) recs.push_back(w->recNo());
  std::sort(recs.begin(), recs.end(), [&](uint32_t a, uint32_t b) {
    w->goTo(a);
    const double la = w->fieldGet(2).numberOr(0);
    w->goTo(b);
    return la > w->fieldGet(2).numberOr(0);
  });
  for (uint32_t r : recs) {
    w->goTo(r);
    if (!DB_IO(lines, DBIO_RLOCK)) return false;
    w->deleteRecord();
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
  }
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  w = table::workAreas().currentArea();
  if (w->seek(u.number, false)) {
    if (!DB_IO(head, DBIO_RLOCK)) return false;
    w->deleteRecord();
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
  }
  return true;
}

void dropJournal(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink(finishMark(path).c_str());
}

}  // namespace

WriteOutcome writeUnitWrite(const WriteUnit& unit) {
  const std::string path = journalPath(unit);
  std::string tmp;
  try {
    tmp = rt::createUniqueFile(rt::taskDataDir(), "WUNEW", ".TMP");
  } catch (...) {
    return WriteOutcome::Left;
  }
  const int fd = ::open(tmp.c_str(), O_RDWR | O_CLOEXEC);
  const std::string bytes = encode(unit);
  if (fd < 0 || !lockFile(fd) || !rt::writeAll(fd, bytes) || ::fsync(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (fd >= 0) ::close(fd);
    std::remove(tmp.c_str());
    return WriteOutcome::Left;
  }
  rt::syncDir(rt::taskDataDir());
  if (const auto start = registered(startSteps(), unit.kind); start && !start(unit)) {
    dropJournal(path);
    ::close(fd);
    return WriteOutcome::Refused;
  }
  WriteOutcome outcome = WriteOutcome::Left;
  switch (writeMissing(unit, path)) {
    case Stage::Done: outcome = WriteOutcome::Written; break;
    case Stage::Refused: outcome = WriteOutcome::Refused; break;
    case Stage::WriteFailed:
      if (unit.undoOnRefusal && takeBack(unit)) outcome = WriteOutcome::Undone;
      break;
    case Stage::FinishFailed: break;
  }
  if (outcome != WriteOutcome::Left) dropJournal(path);
  ::close(fd);
  return outcome;
}

bool writeUnitRun(const WriteUnit& unit) { return writeUnitWrite(unit) == WriteOutcome::Written; }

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
    if (rt::readFile(path, bytes) && decode(bytes, u) && (kind.empty() || rt::upper(kind) == rt::upper(u.kind))) {
      const Stage stage = writeMissing(u, path);
      if (stage == Stage::Done || stage == Stage::Refused) {
        dropJournal(path);
        finished += stage == Stage::Done;
      }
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

void registerWriteUnitHeaderCheck(const std::string& kind, std::function<bool(const WriteUnit&)> check) {
  std::lock_guard lock(gMutex);
  headerChecks()[kind] = std::move(check);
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
