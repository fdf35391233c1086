// Bringing a table up to a newer structure: fields appended at the end of its records.
//
// The table is taken exclusively and stays held until its new file is in place. Its structure is
// read again under that hold (another workstation may have converted it meanwhile). The records
// go byte for byte, deletion marks and memo references included, into a uniquely named work
// copy with the new fields blank; the copy is read back and compared with the table, then copied
// beside the table and put in its place in one rename. The memo file is not rewritten (the
// records point at the same blocks), so the rename is the only step a reader sees: a crash at
// any point leaves the old or the new table whole. The indexes are rebuilt afterwards; their
// keys and record numbers did not change, so a crash before that leaves them sound too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;

namespace {

std::function<void(int)>& convertHook() {
  static std::function<void(int)> h;
  return h;
}
void convertStep(int step) {
  if (convertHook()) convertHook()(step);
}

[[noreturn]] void convertError(const std::string& what, const std::string& file) {
  rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "DBCONV", what, {}, "DBCMD");
  e.fileName = file;
  e.osCode = errno;
  rt::throwError(e);
}

bool sameField(const table::FieldDef& a, const table::FieldDef& b) {
  return rt::upper(a.name) == rt::upper(b.name) && std::toupper(a.type) == std::toupper(b.type) && a.len == b.len &&
         a.dec == b.dec;
}

bool hasField(const std::vector<table::FieldDef>& fields, const std::string& name) {
  for (const auto& f : fields)
    if (rt::upper(f.name) == rt::upper(name)) return true;
  return false;
}

void copyWhole(const std::string& from, const std::string& to) {
  std::string data, err;
  if (!rt::readFile(from, data, &err)) convertError("Cannot read the work copy", from);
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) convertError("Cannot write the new table", to);
  const bool ok = rt::writeAll(out, data) && ::fsync(out) == 0;
  ::close(out);
  if (!ok) convertError("Cannot write the new table", to);
}

void removeFile(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// The memo file that goes with a table file (same stem, the engine's extension, its case).
std::string memoPathOf(const std::string& dbfPath, table::Engine engine) {
  const bool lower = dbfPath.size() >= 4 && std::islower(static_cast<unsigned char>(dbfPath[dbfPath.size() - 3]));
  const char* ext = engine == table::Engine::FoxCdx ? (lower ? ".fpt" : ".FPT") : (lower ? ".dbt" : ".DBT");
  return dbfPath.substr(0, dbfPath.rfind('.')) + ext;
}

// Writes the work copy: the new header, each record of `from` followed by the new fields blank.
void writeCopy(table::DbfFile& from, const std::vector<table::FieldDef>& fields, const std::string& path) {
  const table::Engine engine = from.engine();
  // The copy's own (empty) memo file goes with it: the table keeps its memo file.
  table::DbfFile::create(path, fields, engine);
  bool shared = false;
  auto to = table::DbfFile::open(path, engine, true, false, &shared);
  if (!to) convertError("Cannot write the work copy", path);
  std::vector<uint8_t> src(static_cast<size_t>(from.recordLen()));
  std::vector<uint8_t> dst(static_cast<size_t>(to->recordLen()));
  const uint32_t n = from.refreshCount();
  for (uint32_t r = 1; r <= n; ++r) {
    from.readRecord(r, src.data());
    to->blankRecord(dst.data());
    std::memcpy(dst.data(), src.data(), src.size());
    to->appendRecord(dst.data());
  }
  to->flush();
  to.reset();
  // The code page mark of the table stays.
  uint8_t mark = 0;
  const int in = ::open(from.path().c_str(), O_RDONLY | O_CLOEXEC);
  const bool got = in >= 0 && ::pread(in, &mark, 1, 29) == 1;
  if (in >= 0) ::close(in);
  const int out = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool ok = got && out >= 0 && ::pwrite(out, &mark, 1, 29) == 1 && ::fsync(out) == 0;
  if (out >= 0) ::close(out);
  if (!ok) convertError("Cannot write the work copy", path);
}

// The copy holds the new structure and every record of the table, byte for byte in front.
bool copyAgrees(table::DbfFile& from, const std::vector<table::FieldDef>& fields, const std::string& path) {
  bool shared = false;
  auto copy = table::DbfFile::open(path, from.engine(), false, true, &shared);
  if (!copy || copy->fields().size() != fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = copy->fields()[i];
    if (rt::upper(f.name) != rt::upper(fields[i].name) || f.type != std::toupper(fields[i].type)) return false;
  }
  const uint32_t n = from.refreshCount();
  if (copy->refreshCount() != n) return false;
  std::vector<uint8_t> a(static_cast<size_t>(from.recordLen()));
  std::vector<uint8_t> b(static_cast<size_t>(copy->recordLen()));
  for (uint32_t r = 1; r <= n; ++r) {
    from.readRecord(r, a.data());
    copy->readRecord(r, b.data());
    if (std::memcmp(a.data(), b.data(), a.size()) != 0) return false;
  }
  return true;
}

}  // namespace

bool DBCONV(const Value& aDBase, const Value& aStruct) {
  VAB_PROC("DBCONV");
  TableDesc d(aDBase);
  const std::vector<table::FieldDef> wanted = table::structureFromArray(aStruct);
  DB_IO(aDBase, DBIO_CLOSE);
  // Held open elsewhere: the access layer's box names the table; the next start tries again.
  if (!DB_IO(aDBase, DBIO_OPEN_EXCLUSIVE)) return false;
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(areas.areaOf(d.alias()));
  if (!wa) return false;
  struct Close {
    const Value& d;
    ~Close() { DB_IO(d, DBIO_CLOSE); }
  } close{aDBase};

  table::DbfFile& from = wa->file();
  const std::vector<table::FieldDef> now = wa->structure();
  bool done = true;
  for (const auto& f : wanted) done = done && hasField(now, f.name);
  if (done) return true;  // converted meanwhile
  // Only fields appended after the ones the table has: nothing else can keep every record whole.
  bool appended = wanted.size() > now.size();
  for (size_t i = 0; appended && i < now.size(); ++i) appended = sameField(now[i], wanted[i]);
  if (!appended)
    rt::throwError(rt::makeError(rt::EG_ARG, "DBCONV", "The new structure does not keep the fields of " + d.file(),
                                 {aStruct}, "DBCMD"));

  const std::string tablePath = from.path();
  const std::string dir = std::filesystem::path(tablePath).parent_path().string();
  std::string work = rt::createWorkFile("DBCONV", ".DBF");
  std::string fresh;
  try {
    writeCopy(from, wanted, work);
    if (!copyAgrees(from, wanted, work)) convertError("The work copy does not hold every record", work);
    convertStep(1);
    fresh = rt::createUniqueFile(dir, "DBCONV", ".TMP");
    copyWhole(work, fresh);
    convertStep(2);
  } catch (...) {
    removeFile(work);
    removeFile(memoPathOf(work, from.engine()));
    removeFile(fresh);
    throw;
  }
  removeFile(work);
  removeFile(memoPathOf(work, from.engine()));
  // A first memo field needs its (empty) memo file before the table points at it.
  bool memo = false;
  for (const auto& f : wanted) memo = memo || std::toupper(f.type) == 'M';
  const std::string memoPath = memoPathOf(tablePath, from.engine());
  if (memo && !from.hasMemo() && !std::filesystem::exists(memoPath))
    table::MemoFile::create(memoPath, from.engine() == table::Engine::FoxCdx);
  rt::syncDir(dir);
  if (::rename(fresh.c_str(), tablePath.c_str()) != 0) {
    removeFile(fresh);
    convertError("Cannot replace the table", tablePath);
  }
  rt::syncDir(dir);
  convertStep(3);
  const table::Engine engine = from.engine();
  DB_IO(aDBase, DBIO_CLOSE);
  // The indexes again from the new file, when nobody has opened it meanwhile (their keys and
  // record numbers are sound as they are, so no box asks for the table).
  table::OpenSpec os;
  os.file = tablePath;
  os.alias = d.alias();
  os.shared = false;
  os.engine = engine;
  if (areas.use(os) != 0) {
    d.setLockFlag(true);
    if (DBOPENIND(aDBase, Value(1), Value(true))) convertStep(4);
  }
  return true;
}

namespace engine_detail {
void setConvertStepHook(std::function<void(int)> hook) { convertHook() = std::move(hook); }
}  // namespace engine_detail

VAB_REGISTER(db_convert) {
  // A third and fourth argument (kept by callers of older tables) select nothing here.
  rt::registerFunction("DBCONV", [](rt::Args a) { return Value(DBCONV(a[1], a[2])); }, 2, 4);
}

}  // namespace vab
