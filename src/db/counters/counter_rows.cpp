#include "db/counters/counter_rows.h"

#include <fcntl.h>
#include <unistd.h>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::counters_internal {

using rt::Value;
namespace ai = access_internal;

namespace {
// Far beyond any table's data and the engine's own lock area.
constexpr off_t kCreationLockByte = off_t(1) << 42;
}  // namespace

bool selectSaving(const Value& descriptor, int order, AreaSave& s) {
  auto& areas = table::workAreas();
  s.prev = areas.current();
  if (auto* p = areas.currentArea()) {
    s.prevUsed = true;
    s.prevRec = p->recNo();
    s.prevOrder = p->order();
  }
  TableDesc d(descriptor);
  int area = areas.areaOf(d.alias());
  if (area != 0) {
    s.wasOpen = true;
    auto* wa = areas.area(area);
    s.rec = wa->recNo();
    s.order = wa->order();
  }
  if (area != 0) {
    // Already open in this task: selected as it is. The descriptor's lock flag is shared by
    // every thread, so it says nothing about how this task holds the table.
    areas.select(area);
    auto* wa = areas.area(area);
    if (d.indexCount() > 0 && wa->order() != order && order <= d.indexCount()) wa->setOrder(order);
  } else if (Value got; !DBSELECT(descriptor, Value(false), Value(order), {}, &got)) {
    // A counter table is always opened shared; its rows are locked one by one.
    return false;
  }
  s.area = areas.areaOf(d.alias());
  if (!s.wasOpen) s.order = -1;
  return s.area != 0;
}

void restoreArea(const AreaSave& s) {
  auto& areas = table::workAreas();
  if (s.wasOpen) {
    if (auto* wa = areas.area(s.area)) {
      if (wa->order() != s.order) wa->setOrder(s.order);
      if (s.rec != 0 && wa->recNo() != s.rec) wa->goTo(s.rec);
    }
  }
  areas.select(s.prev);
  if (s.prevUsed && s.prev != s.area) {
    if (auto* p = areas.area(s.prev)) {
      if (p->order() != s.prevOrder) p->setOrder(s.prevOrder);
      if (s.prevRec != 0 && p->recNo() != s.prevRec) p->goTo(s.prevRec);
    }
  }
}

CreationLock::CreationLock(table::DbfFile& table) : path_(table.path()), server_(table.onServer() ? &table : nullptr) {}
CreationLock::CreationLock(const std::string& tableFile) : path_(tableFile) {}
CreationLock::~CreationLock() { release(); }

bool CreationLock::tryLock() {
  if (held_) return true;
  if (server_) {
    held_ = server_->lockHeader(1);
    hold_ = held_ ? *server_->headerHold() : 0;
    return held_;
  }
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kCreationLockByte;
  fl.l_len = 1;
  held_ = ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  return held_;
}

void CreationLock::release() {
  // The row's unlock may have given back the header lock with its own: only this hold goes.
  if (server_ && held_ && *server_->headerHold() == hold_) server_->unlockHeader();
  hold_ = 0;
  if (fd_ >= 0) ::close(fd_);  // closing the description drops its locks
  fd_ = -1;
  held_ = false;
}

bool takeCreationLock(CreationLock& lock, int area) {
  for (;;) {
    for (int i = 0; i < 11; ++i) {
      if (lock.tryLock()) return true;
      ai::retryWait(100);
    }
    std::string ans = DB_ERROR(Value(area), DBIO_FLOCK);
    if (ans.empty() || rt::upper(ans).substr(0, 1) != ai::yesLetter()) return false;
  }
}

std::optional<double> advanceCounter(const CounterRow& row, double count, double start) {
  auto& areas = table::workAreas();
  for (;;) {
    table::WorkArea* wa = areas.area(row.area);
    if (!wa) return std::nullopt;
    areas.select(row.area);
    if (wa->seek(Value(row.key), false)) {
      // The row lock re-reads the row, so the counter is the one the last holder committed.
      if (!DB_IO(Value(row.area), DBIO_RLOCK)) return std::nullopt;
      double cur = wa->fieldGet(row.counterField).numberOr(0);
      double next = (cur == 0 ? start : cur) + count;
      wa->fieldPut(row.counterField, Value::number(next));
      DB_IO(Value(row.area), DBIO_COMMIT);
      DB_IO(Value(row.area), DBIO_UNLOCK);
      return next;
    }
    CreationLock guard(wa->file());
    if (!takeCreationLock(guard, row.area)) return std::nullopt;
    // Another workstation may have made the row while this one waited.
    if (wa->seek(Value(row.key), false)) continue;
    if (!DB_IO(Value(row.area), DBIO_APPEND)) return std::nullopt;
    double next = start + count;
    wa->fieldPut(row.nameField, Value(row.name));
    if (row.yearField > 0 && row.year) wa->fieldPut(row.yearField, Value(*row.year));
    wa->fieldPut(row.counterField, Value::number(next));
    DB_IO(Value(row.area), DBIO_COMMIT);
    DB_IO(Value(row.area), DBIO_UNLOCK);
    return next;
  }
}

bool setCounter(const CounterRow& row, double value) {
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(row.area);
  if (!wa) return false;
  areas.select(row.area);
  std::optional<CreationLock> guard;
  if (!wa->seek(Value(row.key), false)) {
    guard.emplace(wa->file());
    if (!takeCreationLock(*guard, row.area)) return false;
  }
  // Looked for again under the creation lock: another workstation may have made the row.
  if (wa->seek(Value(row.key), false)) {
    guard.reset();
    if (!DB_IO(Value(row.area), DBIO_RLOCK)) return false;
  } else {
    if (!DB_IO(Value(row.area), DBIO_APPEND)) return false;
    wa->fieldPut(row.nameField, Value(row.name));
    if (row.yearField > 0 && row.year) wa->fieldPut(row.yearField, Value(*row.year));
  }
  wa->fieldPut(row.counterField, Value::number(value));
  DB_IO(Value(row.area), DBIO_COMMIT);
  DB_IO(Value(row.area), DBIO_UNLOCK);
  return true;
}

}  // namespace vab::counters_internal
