#include "reports/doclists/item_common.h"

#include <span>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::doclists::item_detail {

using rt::Args;
using rt::Value;


Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

Value check(std::function<bool()> fn, std::string src) {
  return block([fn = std::move(fn)] { return Value(fn()); }, std::move(src));
}



Value copyOf(const Value& a) { return arr(a.isArray() ? a.asArray()->items : std::vector<Value>{}); }

std::string byLanguage(const char* hu, const char* de, const char* en) {
  const int l = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return l == 2 ? de : l == 3 ? en : hu;
}

Value range(Value valid, Value picture, Value help) {
  std::vector<Value> e{Value(true)};
  if (!valid.isNil() || !picture.isNil() || !help.isNil()) e.push_back(std::move(valid));
  if (!picture.isNil() || !help.isNil()) e.push_back(std::move(picture));
  if (!help.isNil()) e.push_back(std::move(help));
  return arr(std::move(e));
}

Value single(Value valid, Value picture) {
  if (valid.isNil() && picture.isNil()) return {};
  std::vector<Value> e{Value(), std::move(valid)};
  if (!picture.isNil()) e.push_back(std::move(picture));
  return arr(std::move(e));
}

Value rangeKey(const char* key) { return arr({Value(true), Value(), Value(), Value(key)}); }

// The checks are the document lists' own (one copy of each, in criteria_blocks).
Value articleCodeCheck() { return doclists::articleCodeCheck(); }
Value siteCheck() { return doclists::siteCheck(); }
Value partnerCheck() { return doclists::partnerCheck(true); }
Value countryCheck() { return doclists::countryCheck(); }
Value countyCheck() { return doclists::countyCheck(); }
Value paymentModeCheck() { return doclists::paymentModeCheck(); }
Value articleCheck() { return doclists::articleCheck(); }
Value groupCheck() { return doclists::articleGroupCheck(false); }
Value unitCheck() { return doclists::unitCheck(); }
Value currencyCheck() { return doclists::currencyCheck(); }
Value letterCheck() { return doclists::letterCheck(); }

Value columnOf(const char* set, size_t n) { return item(rt::publics::get(set), n); }

Value retitled(const Value& column, const std::string& heading) {
  if (!column.isArray() || column.asArray()->size() < 2) return column;
  Value c = copyOf(column);
  c.asArray()->at(1) = Value(heading);
  return c;
}

int fieldHere(const char* name) {
  table::WorkArea* wa = table::workAreas().currentArea();
  return wa ? wa->fieldPos(name) : 0;
}

Value criteriaWindow(const Value& desc, const Value& window, const std::string& title, const Value& fields,
                     const Value& specs, int textWidth) {
  std::vector<Value> args{Value(0),        desc,    window,  Value(title), fields, specs,
                          Value(15),       Value(textWidth), Value(),      Value(), Value("")};
  const Value rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return arr({rows.isArray() ? rows : arr({}), fields, Value(title), args[10].isString() ? args[10] : Value("")});
}

}  // namespace vab::doclists::item_detail
