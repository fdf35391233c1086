// Typed access to the descriptor arrays.
#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;

Value makeIndexSpec(const IndexSpec& s) {
  return Value::array({Value(s.name), Value(s.key), s.title, Value(s.unique), s.extra, s.condition});
}

IndexSpec indexSpecFrom(const Value& v) {
  IndexSpec s;
  if (!v.isArray()) return s;
  const auto& a = *v.asArray();
  auto el = [&](size_t i) -> Value { return i <= a.size() ? a.at(static_cast<int64_t>(i)) : Value(); };
  s.name = el(1).stringOr("");
  s.key = el(2).stringOr("");
  s.title = el(3);
  s.unique = el(4).isLogical() && el(4).asLogical();
  s.extra = el(5);
  s.condition = el(6);
  return s;
}

Value makeDescriptor(const TableHead& head, Value fieldTitles, Value headings, const std::vector<IndexSpec>& indexes) {
  std::vector<Value> h{Value(head.file), Value(head.title), Value(head.lock)};
  if (!head.engine.isNil()) h.push_back(head.engine);
  if (fieldTitles.isNil()) fieldTitles = Value::array();
  std::vector<Value> d{Value::array(std::move(h)), fieldTitles, headings};
  for (const auto& s : indexes) d.push_back(makeIndexSpec(s));
  return Value::array(std::move(d));
}

bool TableDesc::isDescriptor(const Value& v) {
  return v.isArray() && v.asArray()->size() >= 3 && v.asArray()->at(1).isArray() &&
         v.asArray()->at(1).asArray()->size() >= 3;
}

// The calling task's view when it has one, so a list's own title or headings reach whatever it
// calls.
TableDesc::TableDesc(const Value& descriptor) : v_(taskView(descriptor)) {
  if (!isDescriptor(v_)) rt::argError("TableDescriptor", {descriptor});
}

rt::Array& TableDesc::head() const { return *array().at(1).asArray(); }
std::string TableDesc::file() const { return head().at(1).stringOr(""); }
std::string TableDesc::title() const { return head().at(2).stringOr(""); }
static table::WorkArea* ownArea(const TableDesc& d) {
  auto& areas = table::workAreas();
  const int n = areas.areaOf(d.alias());
  return n == 0 ? nullptr : areas.area(n);
}
bool TableDesc::lockFlag() const {
  const auto* wa = ownArea(*this);
  return wa && wa->lockWanted;
}
void TableDesc::setLockFlag(bool on) const {
  if (auto* wa = ownArea(*this)) wa->lockWanted = on;
}
Value TableDesc::engine() const { return head().size() >= 4 ? head().at(4) : Value(); }
bool TableDesc::verified() const { return head().size() >= 5; }
void TableDesc::markVerified() const {
  while (head().size() < 5) head().items.emplace_back();
}
int TableDesc::indexCount() const { return static_cast<int>(array().size()) - 3; }
IndexSpec TableDesc::index(int n) const { return indexSpecFrom(array().at(n + 3)); }
rt::Array& TableDesc::indexArray(int n) const { return *array().at(n + 3).asArray(); }
void TableDesc::setIndexKey(int n, const std::string& key) const { indexArray(n).at(2) = Value(key); }
std::string TableDesc::alias() const { return file() + archiveSuffix(); }

}  // namespace vab
