// The relative position of a work area for scroll bars (DBPOSITION, DBGOPOSITION), read from the
// index pages so that a browse over a large table never counts records, and the work area's cargo.
#include <algorithm>
#include <cmath>

#include "platform/rt/registry.h"
#include "platform/table/table.h"

namespace vab::table {

using rt::Args;
using rt::Value;

double WorkArea::position() {
  const uint32_t count = file_->refreshCount();
  if (count == 0) return 0;
  if (eof_) return 100;
  OrderRef* o = controlling();
  if (!o) return count > 1 ? 100.0 * double(recno_ - 1) / double(count - 1) : 0;
  flushRecord();
  positionOrderOnCurrent(*o);
  return 100.0 * o->order->position();
}

void WorkArea::goPosition(double percent) {
  flushRecord();
  found_ = false;
  bof_ = false;
  const double fraction = std::clamp(percent, 0.0, 100.0) / 100.0;
  OrderRef* o = controlling();
  bool on;
  if (!o) {
    const uint32_t count = file_->refreshCount();
    on = count > 0;
    if (on) load(static_cast<uint32_t>(std::lround(fraction * double(count - 1))) + 1);
  } else {
    on = landOn(*o, true, o->order->goPosition(fraction));
  }
  while (on && !visible()) on = nextRaw(true);
  if (!on) {
    goBottom();
    return;
  }
  afterMove();
}

namespace {
WorkArea* cur() { return workAreas().currentArea(); }
}  // namespace

VAB_REGISTER(table_position) {
  rt::registerFunction(
      "DBPOSITION", [](Args) { return Value::number(cur() ? cur()->position() : 0); }, 0, 0);
  rt::registerFunction(
      "DBGOPOSITION",
      [](Args a) {
        if (WorkArea* w = cur()) w->goPosition(a[1].numberOr(0));
        return Value();
      },
      1, 1);
  // DBCARGO([new]): the area's cargo; with an argument it is replaced and the old one returned.
  rt::registerFunction(
      "DBCARGO",
      [](Args a) {
        WorkArea* w = cur();
        if (!w) return Value();
        Value old = w->cargo;
        if (a.count() >= 1) w->cargo = a[1];
        return old;
      },
      0, 1);
}

}  // namespace vab::table
