#include "reports/evaluations/criteria_window.h"

#include <span>
#include <vector>

#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::evaluations {

using rt::Value;

Criteria askCriteria(const Value& desc, const Value& window, const std::string& title, const Value& specs, const Value& controls,
                     int toCol, int charWidth, const std::string& missing) {
  std::vector<Value> args{Value(0), desc, window, Value(title), specs, controls, Value(toCol), Value(charWidth), Value(1), Value(1), Value("")};
  Criteria c;
  if (rt::functionExists("GENLEV")) c.values = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
  else if (!missing.empty()) util::callOrSay("GENLEV", {}, missing);
  c.heading = args[10].isString() ? args[10].asString() : std::string();
  return c;
}

std::vector<std::uint32_t> chosenRecords(const doclists::QueryResult& q) {
  std::vector<std::uint32_t> records;
  table::WorkArea* work = q.areaNo > 0 ? table::workAreas().area(q.areaNo) : nullptr;
  if (!work) return records;
  for (work->goTop(); !work->eof(); work->skip(1))
    records.push_back(q.workTable ? static_cast<std::uint32_t>(work->fieldGet(1).numberOr(0)) : work->recNo());
  return records;
}

}  // namespace vab::evaluations
