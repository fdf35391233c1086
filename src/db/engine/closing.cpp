// Closing every table of a task, and the pack that removes records marked as deleted.
//
// The pack never touches the table in place: the kept records go to a uniquely named work copy,
// from there to a new file beside the table, and that file replaces the table in one rename
// while the table is still held exclusively. The memo file is not rewritten (the kept records
// point at the same blocks), so the rename is the only step that changes what a reader sees. The
// old index files are removed before the rename; an index that is missing is rebuilt when the
// table opens, so a crash at any point leaves the old or the new table whole with sound indexes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace {

std::function<void(int)>& packHook() {
  static std::function<void(int)> h;
  return h;
}
void packStep(int step) {
  if (packHook()) packHook()(step);
}

void uiCall(std::string_view name, std::vector<Value> args) {
  if (rt::functionExists(name)) rt::callFunction(name, std::move(args));
}

[[noreturn]] void packError(const std::string& what, const std::string& file) {
  rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "FIZTORLOT", what, {}, "DBCMD");
  e.fileName = file;
  e.osCode = errno;
  rt::throwError(e);
}

// Copies a whole file into a new file (already created) and syncs it.
void copyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) packError("Cannot read the work copy", from);
  int out = ::open(to.c_str(), O_WRONLY | O_TRUNC);
  if (out < 0) {
    ::close(in);
    packError("Cannot write the new table", to);
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    if (!rt::writeAll(out, buf, static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  ::close(in);
  ::close(out);
  if (!ok) packError("Cannot write the new table", to);
}

// The kept records of the area as a DBF file: the table's own header with the new count, the
// records byte for byte, the end mark. Every record not marked as deleted is kept, whatever the
// area's filter, scope or order hides (a unique order holds one record of each key); they come
// in the active order's sequence, records the order does not tell apart in their order of entry.
void writeKeptRecords(table::WorkArea& wa, const std::string& path) {
  wa.flushRecord();
  table::DbfFile& f = wa.file();
  const int headerLen = f.headerLen();
  std::vector<uint8_t> header(static_cast<size_t>(headerLen));
  int in = ::open(f.path().c_str(), O_RDONLY);
  if (in < 0 || ::pread(in, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
    if (in >= 0) ::close(in);
    packError("Cannot read the table header", f.path());
  }
  ::close(in);
  std::vector<uint8_t> rec(static_cast<size_t>(f.recordLen()));
  std::vector<std::pair<std::string, uint32_t>> kept;
  const uint32_t total = f.refreshCount();
  for (uint32_t r = 1; r <= total; ++r) {
    f.readRecord(r, rec.data());
    if (rec[0] == '*') continue;
    kept.emplace_back(wa.sortKeyOf(rec), r);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int out = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (out < 0) packError("Cannot write the work copy", path);
  bool ok = rt::writeAll(out, header.data(), header.size());
  uint32_t count = 0;
  for (const auto& k : kept) {
    if (!ok) break;
    f.readRecord(k.second, rec.data());
    ok = rt::writeAll(out, rec.data(), rec.size());
    ++count;
  }
  const uint8_t eofMark = 0x1A;
  ok = ok && rt::writeAll(out, &eofMark, 1);
  uint8_t n[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
  ok = ok && ::pwrite(out, n, 4, 4) == 4 && ::fsync(out) == 0;
  ::close(out);
  if (!ok) packError("Cannot write the work copy", path);
}

}  // namespace

void DB_C_ERROR() {
  // Leaves the failed close for the recovery point of DB_CLOSEALL, without a message.
  rt::breakSequence();
}

void DB_CLOSEALL(int nMax) {
  VAB_PROC("DB_CLOSEALL");
  Value prev = rt::setErrorBlock(Value(rt::errorHandlerBlock([](rt::ErrorInfo&) -> Value {
    DB_C_ERROR();
    return {};
  })));
  rt::PrivateScope privates;
  Value& cMakro = privates.declare("cMakro");
  auto& areas = table::workAreas();
  for (int i = 1; i <= nMax; ++i) {
    auto* wa = areas.area(i);
    if (!wa) continue;
    cMakro = Value(wa->alias());
    Value descriptor;
    bool viaLayer = rt::findVar(wa->alias(), descriptor) && TableDesc::isDescriptor(descriptor);
    bool done = false;
    try {
      done = rt::beginSequence([&] {
        if (viaLayer) DB_IO(descriptor, DBIO_CLOSE);
        else areas.close(i);
      });
    } catch (const rt::RuntimeError&) {
      done = false;
    }
    // An area the layer could not close is closed directly, so the task keeps no table open.
    if (!done && areas.area(i)) {
      try {
        areas.close(i);
      } catch (const rt::RuntimeError&) {
      }
    }
  }
  rt::setErrorBlock(prev);
}

void PACKKEPT(const Value& aDBase, table::WorkArea& waIn, const std::function<void(int)>& step) {
  auto tell = [&step](int n) {
    if (step) step(n);
  };
  table::WorkArea* wa = &waIn;
  tell(0);
  const std::string tablePath = wa->file().path();
  const std::string dir = std::filesystem::path(tablePath).parent_path().string();
  std::string work = rt::createWorkFile("DBWORK", ".DBF");
  std::string fresh;
  try {
    writeKeptRecords(*wa, work);
    packStep(1);
    tell(1);
    fresh = rt::createUniqueFile(dir, "DBWORK", ".TMP");
    copyFile(work, fresh);
    packStep(2);
  } catch (...) {
    std::remove(work.c_str());
    if (!fresh.empty()) std::remove(fresh.c_str());
    throw;
  }
  std::remove(work.c_str());

  std::set<std::string> bags;
  for (int i = 1; i <= wa->orderCount(); ++i) bags.insert(wa->orderBag(i));
  for (const auto& b : bags)
    if (!b.empty()) ::unlink(b.c_str());
  rt::syncDir(dir);
  packStep(3);
  if (::rename(fresh.c_str(), tablePath.c_str()) != 0) {
    std::remove(fresh.c_str());
    packError("Cannot replace the table", tablePath);
  }
  rt::syncDir(dir);
  packStep(4);
  tell(4);

  // Open the new file and rebuild its indexes.
  DB_IO(aDBase, DBIO_CLOSE);
  bool ok = DBSELECT(aDBase, Value(true), Value(1), Value(true));
  if (!ok) DBSELECT(aDBase, Value(false), Value(1), Value(true));
  packStep(5);
}

void FIZTORLOT(const Value& aDBase) {
  VAB_PROC("FIZTORLOT");
  TableDesc d(aDBase);
  Value spec = Value::array({Value(10), Value(10), Value(15), Value(70), Value(), Value(true), Value(3), Value(1)});
  uiCall("ABLAKNYIT", {spec, Value(""), Value(), Value(), Value(21)});
  uiCall("ABLAKCENTER", {Value::number(0.9), Value("Az állományban kijelölt rekordok fizikai törlése folyik.")});
  uiCall("ABLAKCENTER", {Value::number(1.8), Value("Kis türelmet...")});
  auto closeWindow = [] { uiCall("ABLAKZAR", {}); };

  auto& settings = rt::currentTask().settings;
  const bool savedDeleted = settings.deleted;
  settings.deleted = true;
  struct Restore {
    rt::Settings& s;
    bool v;
    ~Restore() { s.deleted = v; }
  } restore{settings, savedDeleted};

  auto& areas = table::workAreas();
  const bool flagWas = d.lockFlag();
  table::WorkArea* wa = areas.area(areas.areaOf(d.alias()));
  // Only a table opened exclusively can be replaced: a file lock leaves other handles open on the
  // old file, whose later writes would be lost.
  const bool reopen = !flagWas || !wa || wa->shared();
  if (reopen) {
    DB_IO(aDBase, DBIO_CLOSE);
    if (!DBSELECT(aDBase, Value(true), Value(1))) {
      uiCall("ABLAKCENTER", {Value::number(2.7), Value("Az állományt más is használja, nem regenerálható !")});
      uiCall("INKEY", {Value(5)});
      DBSELECT(aDBase, Value(false), Value(1));
      if (flagWas) DBSELECT(aDBase, Value(true), Value(1));
      closeWindow();
      return;
    }
    wa = areas.area(areas.areaOf(d.alias()));
  }
  if (!wa) {
    closeWindow();
    return;
  }
  areas.select(wa->number());
  PACKKEPT(aDBase, *wa, [&d](int step) {
    if (step == 0) uiCall("ABLAKCENTER", {Value::number(2.7), Value(d.file() + " -> DBWORK másolás")});
    if (step == 1) {
      uiCall("ABLAKIR", {Value::number(2.7), Value(45), Value("OK")});
      uiCall("ABLAKCENTER", {Value::number(3.6), Value("DBWORK -> " + d.file() + " másolás")});
    }
    if (step == 4) uiCall("ABLAKIR", {Value::number(3.6), Value(45), Value("OK")});
  });
  if (reopen) {
    DB_IO(aDBase, DBIO_CLOSE);
    DBSELECT(aDBase, Value(false), Value(1));
    if (flagWas) DBSELECT(aDBase, Value(true), Value(1));
  }
  closeWindow();
}

namespace engine_detail {
void setPackStepHook(std::function<void(int)> hook) { packHook() = std::move(hook); }
}  // namespace engine_detail

VAB_REGISTER(db_closing) {
  using rt::Args;
  rt::registerFunction("DB_CLOSEALL", [](Args a) { DB_CLOSEALL(a[1].isNumeric() ? static_cast<int>(a[1].asInt()) : 25); return Value(); }, 0, 1);
  rt::registerFunction("DB_C_ERROR", [](Args) { DB_C_ERROR(); return Value(); }, 0, -1);
  rt::registerFunction("FIZTORLOT", [](Args a) { FIZTORLOT(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab
