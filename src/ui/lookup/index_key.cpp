#include "ui/lookup/index_key.h"

#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/entry/browse_search.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;

namespace {

// The name the key field's place gets in the compiled key. The value arrives as the block's
// argument, so nothing of it is ever read as code.
constexpr std::string_view kParam = "XKEYVALUE__";

// The value converted to the type of the key field's value.
Value toFieldType(const Value& value, const Value& field) {
  using rt::Type;
  const Type vt = value.type(), ft = field.type();
  if (vt == Type::Character && ft == Type::Numeric) return Value(rt::val(value.asString()));
  if (vt == Type::Character && ft == Type::Date) return Value(DCCTOD(value.asString()));
  if (vt == Type::Numeric && ft == Type::Character) return Value(LTRIMSTR(value));
  if (vt == Type::Numeric && ft == Type::Date) {
    const bool longYear = entry::DATFORMLEN() == 10;
    const std::string text = rt::transform(value, longYear ? "9999,99,99" : "99,99,99");
    return Value(rt::ctod(rt::strtran(text, ",", ".")));
  }
  if (vt == Type::Date && ft == Type::Character) return Value(rt::dtoc(value.asDate()));
  if (vt == Type::Date && ft == Type::Numeric) return VALSTRTRAN(rt::dtoc(value.asDate()));
  return value;
}

// The value as the rewritten key text would have written it: a number as a literal of its
// STR() text, which has no width of its own.
Value asLiteral(const Value& v) {
  if (!v.isNumeric()) return v;
  rt::Number n = v.asNumeric();
  n.width = 0;
  return Value(n);
}

}  // namespace

Value INDEXCONV(const Value& value) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return value;
  const std::string key = rt::upper(w->orderKey());
  if (key.find('(') == std::string::npos && key.find('+') == std::string::npos) return value;
  if (key.starts_with("SWS_FUNC")) return value;
  int field = 0;
  size_t pos = 0;
  std::string name;
  for (int i = 1; i <= w->fieldCount() && !field; ++i) {
    name = rt::upper(w->fieldName(i));
    if ((pos = key.find(name)) != std::string::npos) field = i;
  }
  // A key naming no field of the table has no place for the value: it is sought as given.
  if (!field || name == key) return value;

  Value conv = value;
  const Value fieldValue = w->fieldGet(field);
  if (value.type() != fieldValue.type() || value.isDate()) conv = toFieldType(value, fieldValue);

  const std::string body = key.substr(0, pos) + std::string(kParam) + key.substr(pos + name.size());
  rt::PrivateScope scope;
  scope.declare("cMakro", Value(key));
  // An index key, whoever wrote it: restricted as the table engine compiles it.
  const rt::BlockPtr block = rt::macroBlock("{|" + std::string(kParam) + "|" + body + "}", rt::MacroMode::Restricted);
  return (*block)(asLiteral(conv));
}

rt::Date DCCTOD(std::string_view digits) {
  const std::string s(digits);
  const int64_t n = static_cast<int64_t>(s.size());
  const bool longYear = entry::DATFORMLEN() == 10;
  const int64_t y = longYear ? 4 : 2;  // year digits
  const std::string tail = longYear ? "000.01.01" : "0.01.01";
  std::string out;
  if (n < y + 1) {
    out = s + std::string(rt::right(tail, (longYear ? 10 : 8) - n));
  } else if (n < y + 3) {
    out = s.substr(0, y) + "." + s.substr(y) + std::string(rt::right("1.01", (longYear ? 9 : 7) - n));
  } else {
    out = s.substr(0, y) + "." + s.substr(y, 2) + "." + s.substr(y + 2);
    if (n == y + 3) out += s[y + 2] == '0' ? "1" : "0";
  }
  return rt::ctod(out);
}

VAB_REGISTER(ui_lookup_index_key) {
  using rt::Args;
  rt::registerFunction("INDEXCONV", [](Args a) { return INDEXCONV(a[1]); }, 1, 1);
  rt::registerFunction("DCCTOD", [](Args a) { return Value(DCCTOD(a[1].stringOr(""))); }, 1, 1, true);
}

}  // namespace vab::lookup
