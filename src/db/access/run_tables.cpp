// The tables of a run that needs them to itself, all taken before it changes anything: a run
// that went on without one of its sources would write a result that is wrong and call it done.
#include <algorithm>

#include "db/access/run_tables.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;

namespace {

Value descriptorNamed(std::string_view name) {
  Value v;
  if (!rt::findVar(std::string(name), v)) v = rt::publics::get(std::string(name));
  return TableDesc::isDescriptor(v) ? v : Value();
}

}  // namespace

RunTables::~RunTables() {
  // Never raised from here (a server gone away): every table is closed, whatever the others do.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    try {
      DB_IO(*it, DBIO_CLOSE);
    } catch (...) {
    }
  }
}

bool RunTables::holds(const Value& table) const {
  if (!TableDesc::isDescriptor(table)) return false;
  const std::string alias = TableDesc(table).alias();
  return std::any_of(held_.begin(), held_.end(), [&](const Value& h) { return TableDesc(h).alias() == alias; });
}

bool RunTables::takeTable(const Value& table) {
  if (!TableDesc::isDescriptor(table)) return true;
  if (holds(table)) return true;
  const TableDesc d(table);
  auto& areas = table::workAreas();
  const int back = areas.current();
  // A table this task holds shared is opened again, exclusively; one held exclusively already
  // (an earlier step of the same window) stays as it is.
  if (const int open = areas.areaOf(d.alias())) {
    table::WorkArea* wa = areas.area(open);
    if (wa && !wa->shared()) {
      held_.push_back(table);
      areas.select(back);
      return true;
    }
    DB_IO(table, DBIO_CLOSE);
  }
  const int order = d.indexCount() > 0 ? 1 : 0;
  Value area;
  const bool ok = DBSELECT(table, Value(true), Value(order), Value(), &area) && areas.areaOf(d.alias()) != 0 &&
                  !areas.area(areas.areaOf(d.alias()))->shared();
  if (!ok) {
    DB_IO(table, DBIO_CLOSE);
    release();
    areas.select(back);
    return false;
  }
  held_.push_back(table);
  areas.select(back);
  return true;
}

bool RunTables::take(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (!takeTable(descriptorNamed(n))) return false;
  return true;
}

bool RunTables::takeIfPresent(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    const Value d = descriptorNamed(n);
    if (d.isNil() || !VANDBFILE(TableDesc(d).file())) continue;
    if (!takeTable(d)) return false;
  }
  return true;
}

void RunTables::release() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) DB_IO(*it, DBIO_CLOSE);
  held_.clear();
}

}  // namespace vab
