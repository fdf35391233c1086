#include "ui/lookup/column_text.h"

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/rt/macro.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;

namespace {

const Value& item(const rt::Array& a, size_t index1) {
  static const Value nil;
  return index1 <= a.size() ? a.items[index1 - 1] : nil;
}

Value fieldOfCurrent(const Value& n, const char* op) {
  if (!n.isNumeric()) rt::argError(op, {n});
  return table::workAreas().need(op).fieldGet(static_cast<int>(n.asInt()));
}

// The code a look-up column looks up: a field of the current record, or its key text's value.
Value lookupKey(const Value& key) {
  if (key.isString()) return rt::macroEval(key.asString());
  return fieldOfCurrent(key, "ADATGEN");
}

Value lookedUp(const rt::Array& spec) {
  return KODKIF(item(spec, 1), lookupKey(item(spec, 2)), item(spec, 3), Value(false));
}

}  // namespace

bool KFEJKIF(const Value& format) {
  if (format.isNil() || format.isLogical()) return true;
  if (format.isArray()) {
    const Value& first = item(*format.asArray(), 1);
    return first.isNil() || first.isLogical();
  }
  return false;
}

Value ADATFORM(const Value& value, const Value& format) {
  if (format.isNumeric()) {
    if (value.isString()) return Value(std::string(rt::left(value.asString(), format.asInt())));
  } else if (format.isString()) {
    if (value.isNumeric()) return Value(rt::transform(value, format.asString()));
  } else if (format.isArray()) {
    const rt::Array& f = *format.asArray();
    if (value.isNil()) return item(f, 1);
    return ADATFORM(value, item(f, 2));
  }
  return value;
}

std::string FEJGEN(const Value& descriptor, const Value& spec, const Value& elementArg) {
  const int64_t element = elementArg.isNumeric() ? elementArg.asInt() : 3;
  const Value list = ELEME(taskView(descriptor), element);  // a list's own headings in its task
  Value heading;
  bool keyHeading = false;
  if (!spec.isArray()) {
    heading = spec.isNumeric() ? ELEME(list, spec.asInt()) : Value();
  } else {
    const rt::Array& s = *spec.asArray();
    if (item(s, 1).isString()) {
      heading = item(s, 1);
    } else if (s.size() == 3) {
      heading = Value(FEJGEN(item(s, 1), item(s, 3), Value(element)));
    } else if (KFEJKIF(item(s, 4))) {
      heading = item(s, 2).isNumeric() ? ELEME(list, item(s, 2).asInt()) : Value();
      keyHeading = true;
    } else {
      heading = ADATFORM(Value(), item(s, 4));
    }
  }
  if (!heading.isString()) return " ";
  std::string text = heading.asString();
  if (keyHeading) {
    const size_t at = text.find("kód");
    if (at != std::string::npos && at > 0) text.resize(at);
  }
  return text;
}

Value ADATGEN(const Value& spec) {
  if (!spec.isArray()) return fieldOfCurrent(spec, "ADATGEN");
  const rt::Array& s = *spec.asArray();
  if (item(s, 1).isArray()) {
    Value v = lookedUp(s);
    return s.size() == 4 ? ADATFORM(v, item(s, 4)) : v;
  }
  return rt::evalBlock(item(s, 2));
}

std::string CADATGEN(const Value& spec, Value* type) {
  if (!spec.isArray()) {
    const Value v = fieldOfCurrent(spec, "CADATGEN");
    if (type) *type = Value(std::string(1, rt::typeLetter(v.type())));
    return DATATOSTR(v);
  }
  const rt::Array& s = *spec.asArray();
  if (item(s, 1).isArray()) {
    std::string text = DATATOSTR(lookedUp(s));
    if (type) *type = Value(kodkifLastType());
    if (s.size() == 4) {
      const Value f = ADATFORM(Value(text), item(s, 4));
      text = f.isString() ? f.asString() : DATATOSTR(f);
    }
    return text;
  }
  const Value v = rt::evalBlock(item(s, 2));
  const std::string text = s.size() < 4 ? DATATOSTR(v) : rt::transform(v, item(s, 4).stringOr(""));
  if (type) {
    if (s.size() > 2) *type = item(s, 3);
    else *type = Value(rt::isAlphaFirst(rt::ltrim(text)) ? "C" : "N");
  }
  return text;
}

VAB_REGISTER(ui_lookup_column_text) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("FEJGEN", [](Args a) { return Value(FEJGEN(a[1], a[2], a[3])); }, 2, 3);
  registerFunction("ADATGEN", [](Args a) { return ADATGEN(a[1]); }, 1, 1);
  registerFunction(
      "CADATGEN",
      [](Args a) { return Value(a.count() >= 2 ? CADATGEN(a[1], &a.ref(2)) : CADATGEN(a[1])); }, 1, 2);
  registerFunction("ADATFORM", [](Args a) { return ADATFORM(a[1], a[2]); }, 2, 2, true);
  registerFunction("KFEJKIF", [](Args a) { return Value(KFEJKIF(a[1])); }, 1, 1, true);
}

}  // namespace vab::lookup
