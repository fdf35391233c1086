#include "exchange/ledger/list_columns.h"

#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/lists/spec_arrays.h"
#include "util/byname.h"

namespace vab::ledger {

using rt::Value;

Value TOMBSUM2S(const Value& columns, const Value& specs, const Value& tableName, const Value& keyField) {
  Value desc;
  if (tableName.isString()) rt::findVar(tableName.asString(), desc);
  std::vector<Value> out = columns.isArray() ? columns.asArray()->items : std::vector<Value>{};
  // Only the list passed in counts as already there: a spec given twice is added twice.
  if (specs.isArray())
    for (const Value& spec : specs.asArray()->items) {
      Value entry = Value::array({desc, keyField, spec});
      if (NINCSFLDELEM(columns, entry)) out.push_back(std::move(entry));
    }
  return Value::array(std::move(out));
}

std::string RIFOCIKKR(std::string_view text, double length) {
  return std::string(rt::utf8Left(text, length > 0 ? static_cast<size_t>(length) : 0));
}

VAB_REGISTER(ledger_list_columns) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("TOMBSUM2S", [](Args a) { return TOMBSUM2S(a[1], a[2], a[3], a[4]); }, 4, 4);
  registerFunction("RIFOCIKKR", [](Args a) { return Value(RIFOCIKKR(a[1].stringOr(""), a[2].numberOr(0))); }, 2, 2, true);
  registerFunction("WHENEMPTYBLK", [](Args a) {
    const int n = static_cast<int>(a[1].numberOr(0));
    return Value(rt::CodeBlock::fromFunction([n](Args) {
      const Value aGet = util::varValue("aGet");
      const bool filled = n >= 1 && aGet.isArray() && aGet.asArray()->size() >= static_cast<size_t>(n) &&
                          !rt::isEmpty(aGet.asArray()->at(static_cast<size_t>(n)));
      return Value(filled);
    }));
  }, 1, 1);
}

}  // namespace vab::ledger
