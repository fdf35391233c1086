// The entry state of a movement form, as the field rules see it: the PRIVATE aGet of the form
// owner (1-based elements), the flags it declares, and a field shown again after a change.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"
#include "ui/entry/field_access.h"
#include "util/byname.h"

namespace vab::stock {

inline rt::Value formValues() { return util::varValue("aGet"); }
inline size_t getSize() {
  const rt::Value g = formValues();
  return g.isArray() ? g.asArray()->size() : 0;
}
inline rt::Value getAt(size_t n) {
  const rt::Value g = formValues();
  return g.isArray() && g.asArray()->size() >= n && n > 0 ? g.asArray()->at(static_cast<int64_t>(n)) : rt::Value();
}
inline void setAt(size_t n, const rt::Value& v) {
  const rt::Value g = formValues();
  if (g.isArray() && g.asArray()->size() >= n && n > 0) g.asArray()->at(static_cast<int64_t>(n)) = v;
}
// Sets the value and shows it in its entry field (GETSET), when the form has one.
inline void showAt(size_t n, const rt::Value& v) {
  setAt(n, v);
  entry::GETSET(rt::Value::number(static_cast<double>(n)), v);
}
inline void setVar(std::string_view name, const rt::Value& v) {
  if (rt::varExists(name)) rt::assignVar(name, v);
}

}  // namespace vab::stock
