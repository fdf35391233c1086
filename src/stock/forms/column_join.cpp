#include "stock/forms/column_join.h"

#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "util/byname.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

Value TOMBSUM2(const Value& first, const Value& second, const Value& tableName, const Value& linkField) {
  VAB_PROC("TOMBSUM2");
  // Callers' variables of these names stay hidden while the join runs, as they always have.
  rt::PrivateScope scope;
  scope.declare("mMakro", Value());
  scope.declare("mFoArray", tableName);
  scope.declare("mAlArray", Value());
  scope.declare("mFile", Value());
  std::vector<Value> result;
  if (first.isArray()) result = first.asArray()->items;
  if (second.isArray())
    for (const Value& column : second.asArray()->items)
      result.push_back(Value::array({util::varValue(tableName.stringOr("")), linkField, column}));
  return Value::array(std::move(result));
}

VAB_REGISTER(stock_column_join) {
  rt::registerFunction("TOMBSUM2", [](Args a) { return TOMBSUM2(a[1], a[2], a[3], a[4]); }, 4, 4);
}

}  // namespace vab::stock
