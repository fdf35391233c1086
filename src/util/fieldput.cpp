#include "util/fieldput.h"

#include <unistd.h>

#include <algorithm>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/lock_wait.h"
#include "util/timed_file.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// The trace of a write that did not happen; a trace that cannot be written is given up.
void writeFailureTrace(table::WorkArea& wa, int field, const Value& value) {
  const std::string text = wa.alias() + " állomány " + std::to_string(wa.recNo()) + " rekod " + std::to_string(field) +
                           " mező értékadás " + std::string(rt::ltrim(DATATOSTR(value))) + " sikertelen";
  std::string path;
  const int fd = util::createTimedWorkFile("XF", path);
  if (fd < 0) return;
  rt::writeAll(fd, rt::fromUtf8Subst(text, rt::CodePage::Cp852));
  ::close(fd);
}

// The record lock with the table layer's patience: a second of tries 0.1 s apart, then its
// question whether to go on trying. The lock is added to those the work area holds already
// (the layer's own record lock would release them).
bool lockRecord(table::WorkArea& wa, uint32_t record) {
  return util::waitForLock([&] { return wa.dbrlock(record); }, {900, 100, true, Value(wa.number())});
}

}  // namespace

bool REKLOCKOLT(int64_t record, const Value& area) {
  auto& areas = table::workAreas();
  table::WorkArea* wa = nullptr;
  if (rt::isEmpty(area)) wa = areas.currentArea();
  else if (area.isNumeric()) wa = areas.area(static_cast<int>(area.asInt()));
  else if (area.isString()) wa = areas.area(areas.areaOf(area.asString()));
  if (!wa) return false;
  const auto list = wa->lockList();
  return std::find(list.begin(), list.end(), static_cast<uint32_t>(record)) != list.end();
}

bool FIELDPUT_R(int field, const Value& value) {
  VAB_PROC("FIELDPUT_R");
  table::WorkArea& wa = table::workAreas().need("FIELDPUT_R");
  const uint32_t record = wa.recNo();
  const bool lockHere = !REKLOCKOLT(record);
  bool ok = true;
  if (lockHere) ok = lockRecord(wa, record);
  if (ok) wa.fieldPut(field, value);
  else writeFailureTrace(wa, field, value);
  // Only the lock taken here goes: the caller's locks on other records stay.
  if (lockHere && ok) wa.dbrunlock(record);
  return ok;
}

VAB_REGISTER(util_fieldput) {
  rt::registerFunction("FIELDPUT_R", [](rt::Args a) {
    return Value(FIELDPUT_R(static_cast<int>(a[1].numberOr(0)), a[2]));
  }, 2, 2);
  rt::registerFunction("REKLOCKOLT", [](rt::Args a) {
    return Value(REKLOCKOLT(static_cast<int64_t>(a[1].numberOr(0)), a[2]));
  }, 1, 2);
}

bool fitsField(const table::FieldDef& field, const rt::Value& value) {
  switch (field.type) {
    case 'C':
    case 'M': return value.isString();
    case 'N': return value.isNumeric();
    case 'D': return value.isDate();
    case 'L': return value.isLogical();
    default: return false;
  }
}

}  // namespace vab
