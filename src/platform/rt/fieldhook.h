// How compiled texts reach the fields of work areas. The table engine installs one hook for the
// process; every call answers for the current task's work areas. The runtime itself knows no
// tables: without a hook every name is a memory variable.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::rt {

// A resolved field: work area and field number as the table engine counts them.
struct FieldSlot {
  int32_t area = 0;
  int32_t field = 0;
};

class FieldHook {
 public:
  virtual ~FieldHook() = default;

  // Changes whenever findField() may answer differently for a task (another area selected, a
  // table opened or closed). Compiled texts keep a resolved slot per task while the number stays
  // the same; one process-wide counter does. Never ~0.
  virtual uint64_t generation() = 0;

  // Finds the field `name` in the area `alias`. Both come upper case; an empty alias is the
  // current area, a number written in digits is that area. Returns false when the area has no
  // such field or no open table; an alias that names no area raises EG_NOALIAS.
  virtual bool findField(std::string_view alias, std::string_view name, FieldSlot& slot) = 0;

  // Reads and writes the current record of the slot's area. Both raise runtime errors of their
  // own (type or width mismatch, record not locked).
  virtual Value getField(const FieldSlot& slot) = 0;
  virtual void putField(const FieldSlot& slot, const Value& v) = 0;

  // alias->(expr): makes the area current for the time of the evaluation and returns what
  // restoreArea() needs to go back. An unknown alias raises EG_NOALIAS.
  virtual int selectArea(std::string_view alias) = 0;
  virtual void restoreArea(int previous) = 0;
};

// Installs the hook (nullptr: none); the hook must outlive every evaluation.
void setFieldHook(FieldHook* hook);
FieldHook* fieldHook();

}  // namespace vab::rt
