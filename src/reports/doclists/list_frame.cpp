#include "reports/doclists/list_frame.h"

#include <span>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;

Value askSortOrder(int highest) {
  std::vector<Value> args{Value(), Value(highest)};
  if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(args)));
  return args[0];
}

bool QueryResult::empty() const {
  table::WorkArea* w = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
  return !w || w->lastRec() == 0;
}

QueryResult runQuery(const Value& order, const Value& rows, const std::string& nameRoot, const Value& fields, int tableArea) {
  QueryResult q;
  q.name = nameRoot;
  std::vector<Value> args{order, rows, Value(nameRoot), fields};
  if (rt::functionExists("TEMPLSTGEN")) q.area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(args)));
  else util::callOrSay("TEMPLSTGEN", {}, "A lista készítése");
  q.name = args[2].stringOr(nameRoot);
  q.areaNo = static_cast<int>(q.area.numberOr(0));
  q.stopped = q.area.isNil();
  q.workTable = q.areaNo > 0 && q.areaNo != tableArea;
  return q;
}

void dropWorkTable(const QueryResult& q) {
  if (q.name.empty()) return;
  util::callIfExists("WORKDEL", {Value(q.name), q.workTable ? q.area : Value()});
}

void sayNoData(const QueryResult& q) {
  // A query the user stopped in its progress window (with Esc) ends without a word.
  if (q.stopped) return;
  util::callIfExists("MMG", {Value(2)});
}

std::string nameRootNow() { return rt::strtran(util::callIfExists("TIME").stringOr("000000"), ":", ""); }

Value copyOfSet(const char* name) {
  const Value v = util::varValue(name);
  return Value::array(v.isArray() ? v.asArray()->items : std::vector<Value>{});
}

}  // namespace vab::doclists

namespace vab::doclists {

PassTable::~PassTable() {
  try {
    dropWorkTable(q);
  } catch (...) {
    // Leaving on an error already: the work table goes with the next clean-up of the work drive.
  }
}

}  // namespace vab::doclists
