#include "platform/rt/types.h"

#include <cmath>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"

namespace vab::rt {

char valType(const Value& v) { return typeLetter(v.type()); }

bool isEmpty(const Value& v) {
  switch (v.type()) {
    case Type::Nil: return true;
    case Type::Logical: return !v.asLogical();
    case Type::Numeric: return v.asNumber() == 0;
    case Type::Character:
      for (char c : v.asString())
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Date: return v.asDate().empty();
    case Type::Array: return v.asArray()->size() == 0;
    case Type::Block:
    case Type::Object: return false;
  }
  return false;
}

void badArgs(const char* fn, Args a) {
  std::vector<Value> copy(a.span().begin(), a.span().end());
  argError(fn, std::move(copy));
}

const std::string& strArg(Args a, size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isString()) badArgs(fn, a);
  return v.asString();
}

double numArg(Args a, size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isNumeric()) badArgs(fn, a);
  return v.asNumber();
}

int64_t intArgOr(Args a, size_t i, int64_t def, const char* fn) {
  const Value& v = a[i];
  if (v.isNil()) return def;
  if (!v.isNumeric()) badArgs(fn, a);
  return v.asInt();
}

int64_t intArg(Args a, size_t i, const char* fn) {
  if (!a[i].isNumeric()) badArgs(fn, a);
  return intArgOr(a, i, 0, fn);
}

Date dateArg(Args a, size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isDate()) badArgs(fn, a);
  return v.asDate();
}

const ArrayPtr& arrayArg(Args a, size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isArray()) badArgs(fn, a);
  return v.asArray();
}

VAB_REGISTER(rt_types) {
  registerFunction("VALTYPE", [](Args a) { return Value(std::string(1, valType(a[1]))); }, 1, 1, true);
  registerFunction("EMPTY", [](Args a) { return Value(isEmpty(a[1])); }, 1, 1, true);
  // As a function both branches are already evaluated; the compiler short-circuits its own form.
  registerFunction(
      "IIF",
      [](Args a) {
        if (!a[1].isLogical()) badArgs("IIF", a);
        return a[1].asLogical() ? a[2] : a[3];
      },
      3, 3, true);
  registerFunction(
      "EVAL",
      [](Args a) {
        if (!a[1].isBlock()) badArgs("EVAL", a);
        auto all = a.span();
        return evalBlock(a[1], all.subspan(1));
      },
      1, -1, false);
}

}  // namespace vab::rt
