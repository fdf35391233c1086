#include "purchase/supplies/store_detail.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"

namespace vab::purchase::supplies::store_detail {

using rt::Value;

int openArea(const char* name, int order) {
  const Value d = rt::publics::get(name);
  Value area;
  if (!TableDesc::isDescriptor(d) || !DBSELECT(d, Value(false), Value(order), Value(), &area)) return 0;
  return static_cast<int>(area.numberOr(0));
}

std::vector<std::string> memoLines(const std::string& memo) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < memo.size()) {
    size_t end = memo.find('\n', at);
    if (end == std::string::npos) end = memo.size();
    std::string line = memo.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!rt::alltrim(line).empty()) out.push_back(std::move(line));
  }
  return out;
}

}  // namespace vab::purchase::supplies::store_detail
