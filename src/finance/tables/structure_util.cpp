#include "finance/tables/structure_util.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab::finance {

using rt::Value;

rt::Value toArray(const Structure& s) { return table::structureToArray(s); }
Structure fromArray(const rt::Value& a) { return a.isArray() ? table::structureFromArray(a) : Structure{}; }

namespace detail {

Structure currentStructure() {
  table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->structure() : Structure{};
}

int indexOf(const Structure& s, std::string_view name) {
  const std::string want = rt::upper(name);
  for (size_t i = 0; i < s.size(); ++i)
    if (rt::upper(s[i].name) == want) return static_cast<int>(i);
  return -1;
}

bool appendMissing(Structure& s, const table::FieldDef& f) {
  if (has(s, f.name)) return false;
  s.push_back(f);
  return true;
}

bool ownStructure(std::string_view descName, Value& desc, Structure& s) {
  Value d;
  if (!rt::publics::tryGet(descName, d) || !TableDesc::isDescriptor(d)) return false;
  if (!DBSELECT(d, Value(false), Value(1))) return false;
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || rt::upper(a->alias()) != rt::upper(TableDesc(d).alias())) return false;
  desc = d;
  s = a->structure();
  return true;
}

bool notEmpty(const Value& v) { return !rt::isEmpty(v); }

}  // namespace detail
}  // namespace vab::finance
