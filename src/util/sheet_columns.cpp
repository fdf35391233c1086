#include "util/sheet_columns.h"

#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab {
namespace {
using rt::Value;
}

int64_t EXCOSZLOPN(std::string_view letters) {
  int64_t n = 0;
  for (char c : letters) n = n * 26 + (c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0);
  return n;
}

std::optional<std::string> EXCOSZLOPC(int64_t n) {
  if (n > 702) return std::nullopt;
  if (n <= 26) return std::string(1, static_cast<char>(64 + n));
  const int64_t k = (n - 1) / 26;  // 26k < n <= 26(k+1)
  return std::string{static_cast<char>(64 + k), static_cast<char>(64 + n - 26 * k)};
}

Value DBFLDPOS(const Value& table, const Value& names) {
  Value save;
  DBSET(table, save, Value(1));
  Value result;
  table::WorkArea* a = table::workAreas().currentArea();
  auto pos = [a](const Value& name) { return Value(a && name.isString() ? a->fieldPos(name.asString()) : 0); };
  if (names.isString()) {
    result = pos(names);
  } else if (names.isArray()) {
    std::vector<Value> out;
    for (const Value& n : names.asArray()->items) out.push_back(pos(n));
    result = Value::array(std::move(out));
  }
  DBREST(save);
  return result;
}

void MODFLDSET(int64_t field, const Value& position, Value& columns, Value& edits, const Value& expression) {
  Value block;
  if (expression.isString() && !rt::isEmpty(expression)) {
    std::string text = expression.asString();
    if (text.find('(') == std::string::npos) text += "()";
    block = Value(rt::macroBlock("{||" + text + "}"));
  }
  if (!columns.isArray()) rt::argError("MODFLDSET", {Value(field), position, columns, edits, expression});
  auto& items = columns.asArray()->items;
  int64_t n = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isNumeric() && items[i].asNumber() == static_cast<double>(field)) {
      n = static_cast<int64_t>(i) + 1;
      break;
    }
  const bool hasPos = !rt::isEmpty(position);
  if (n == 0) {
    n = hasPos ? position.asInt() : 2;
    ABESZUR(columns, n, Value(field));
  } else if (hasPos) {
    items.erase(items.begin() + (n - 1));
    n = position.asInt();
    ABESZUR(columns, n, Value(field));
  }
  // Only the entry at the column's place is replaced: the list is neither grown nor shifted.
  if (!edits.isArray() || n < 1 || n > static_cast<int64_t>(edits.asArray()->size()))
    rt::throwError(rt::makeError(rt::EG_BOUND, "MODFLDSET", "Array access out of bounds"));
  edits.asArray()->at(n) = block;
}

VAB_REGISTER(sheet_columns) {
  using rt::Args;
  rt::registerFunction("EXCOSZLOPN", [](Args a) { return Value(EXCOSZLOPN(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("EXCOSZLOPC", [](Args a) {
    auto s = EXCOSZLOPC(static_cast<int64_t>(a[1].numberOr(0)));
    return s ? Value(*s) : Value();
  }, 0, 1, true);
  rt::registerFunction("DBFLDPOS", [](Args a) { return DBFLDPOS(a[1], a[2]); }, 0, 2);
  rt::registerFunction("MODFLDSET", [](Args a) {
    MODFLDSET(static_cast<int64_t>(a[1].numberOr(0)), a[2], a.ref(3), a.ref(4), a[5]);
    return Value();
  }, 0, 5);
}

}  // namespace vab
