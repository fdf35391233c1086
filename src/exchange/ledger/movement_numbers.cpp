#include "exchange/ledger/movement_numbers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::ledger {

using rt::Value;

namespace {

using vab::say;

void removeQuietly(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove(path, ec);
}

// The memo file beside a table file, "" when there is none.
std::string memoBeside(const std::string& dbf) {
  const std::string stem = dbf.substr(0, dbf.size() - 4);
  for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt"})
    if (std::filesystem::exists(stem + ext)) return stem + ext;
  return {};
}

bool copyFile(const std::string& from, const std::string& to) {
  std::string data;
  if (!rt::readFile(from, data)) return false;
  const int fd = rt::openForWrite(to, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  const bool ok = rt::writeAll(fd, data) && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The work copy of the table beside it, under a name of its own; its files go unless kept.
struct WorkCopy {
  std::string dbf, memo;
  bool keep = false;
  ~WorkCopy() {
    if (keep) return;
    removeQuietly(memo);
    removeQuietly(dbf);
  }
};

}  // namespace

double widenedNumber(double x) {
  if (x == 0) return 0;
  const double high = std::trunc(x / 100);
  return high * 1000 + std::fmod(x, 100);
}

bool GYSZAMCONV(const Value& descriptor, int field, int width) {
  VAB_PROC("GYSZAMCONV");
  if (!TableDesc::isDescriptor(descriptor)) return false;
  const TableDesc d(descriptor);
  Value areaV;
  if (!DBSELECT(descriptor, Value(false), Value(1), {}, &areaV)) return false;
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(static_cast<int>(areaV.numberOr(0)));
  if (!wa) return false;
  std::vector<table::FieldDef> fields = wa->structure();
  if (field < 1 || field > static_cast<int>(fields.size()) || fields[static_cast<size_t>(field - 1)].type != 'N') {
    const std::string name = field >= 1 && field <= static_cast<int>(fields.size()) ? fields[static_cast<size_t>(field - 1)].name : "";
    DB_IO(descriptor, DBIO_CLOSE);
    say(NEVELO(d.file()) + " állomány " + std::to_string(field) + ". mezője" + (name.empty() ? "" : " (" + name + ")") +
        " nem numerikus, az átalakítás nem fut le.");
    return false;
  }
  if (fields[static_cast<size_t>(field - 1)].len >= width) {
    DB_IO(descriptor, DBIO_CLOSE);
    return true;
  }

  // The table stays ours from here to its new file being in place.
  RunTables held;
  if (!held.takeTable(descriptor)) return false;
  wa = areas.area(areas.areaOf(d.alias()));
  if (!wa) return false;
  fields = wa->structure();  // as it stands under the hold
  table::FieldDef& f = fields[static_cast<size_t>(field - 1)];
  if (f.type != 'N' || f.len >= width) return f.type == 'N';
  f.len = width;
  const std::string tablePath = wa->file().path();
  const std::string dir = std::filesystem::path(tablePath).parent_path().string();

  WorkCopy copy;
  try {
    copy.dbf = rt::createUniqueFile(dir, "GYSZ", ".DBF");
    const std::string memo = memoBeside(tablePath);
    if (!memo.empty()) copy.memo = copy.dbf.substr(0, copy.dbf.size() - 4) + memo.substr(memo.size() - 4);
    if (!copyFile(tablePath, copy.dbf) || (!memo.empty() && !copyFile(memo, copy.memo))) {
      say(NEVELO(d.file()) + " állományról nem készíthető másolat, az átalakítás nem fut le.");
      return false;
    }
  } catch (const rt::RuntimeError& e) {
    say(NEVELO(d.file()) + " állományról nem készíthető másolat: " + e.what());
    return false;
  }
  const std::string stem = rt::upper(std::filesystem::path(copy.dbf).stem().string());
  const Value copyDesc = makeDescriptor(TableHead{stem, stem, false, {}}, Value::array({}), Value::array({}));
  const uint32_t records = wa->lastRec();

  // The copy widened, then its values rewritten, every record (deleted ones too) once.
  if (!DBCONV(copyDesc, table::structureToArray(fields))) return false;
  {
    table::OpenSpec spec;
    spec.file = copy.dbf;
    spec.alias = stem;
    spec.shared = false;
    const int area = areas.use(spec, 0);
    table::WorkArea* c = areas.area(area);
    if (!c) return false;
    struct Close {
      int area;
      ~Close() { table::workAreas().close(area); }
    } close{area};
    if (c->lastRec() != records || c->fieldDef(field).len != width) {
      say(NEVELO(d.file()) + " állomány másolata hiányos, az átalakítás nem fut le.");
      return false;
    }
    for (uint32_t r = 1; r <= records; ++r) {
      c->goTo(r);
      const double x = c->fieldGet(field).numberOr(0);
      if (x != 0) c->fieldPut(field, Value(widenedNumber(x), f.dec));
    }
    c->commit();
  }

  // The copy in the table's place; the memo file stays, the records point at the same blocks.
  rt::syncDir(dir);
  if (std::rename(copy.dbf.c_str(), tablePath.c_str()) != 0) {
    say(NEVELO(d.file()) + " állomány nem cserélhető le, az átalakítás nem fut le.");
    return false;
  }
  copy.dbf.clear();
  rt::syncDir(dir);
  held.release();
  DBSELECT(descriptor, Value(true), Value(1), Value(true));
  DB_IO(descriptor, DBIO_CLOSE);
  return true;
}

void FUNKCCONV() { GYSZAMCONV(util::varValue("forg"), 12, 9); }

VAB_REGISTER(exchange_ledger_movement_numbers) {
  rt::registerEntryPoint("FUNKCCONV", [](rt::Args) { FUNKCCONV(); return Value(); }, 0, 0);
  rt::registerFunction("GYSZAMCONV", [](rt::Args a) {
    return Value(GYSZAMCONV(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0))));
  }, 3, 3);
}

}  // namespace vab::ledger
