#include "print/lists/spec_arrays.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "print/job/list_helpers.h"
#include "print/lists/lists_util.h"

namespace vab {

using rt::Value;

namespace {

Value byName(const Value& name) {
  Value v;
  if (name.isString()) rt::findVar(name.asString(), v);
  return v;
}

using lists_detail::elem;

}  // namespace

Value FLDSPECADD(const Value& specsName, const Value& tableName, const Value& key, const Value& viaName,
                 const Value& viaKey, size_t argCount) {
  const Value set = byName(specsName), desc = byName(tableName);
  Value out = Value::array();
  if (!set.isArray()) return out;
  const Value via = argCount == 3 ? Value() : byName(viaName);
  for (const Value& e : set.asArray()->items) {
    Value column = Value::array({desc, key, e});
    if (argCount != 3) column = Value::array({via, viaKey, column});
    out.asArray()->items.push_back(column);
  }
  return out;
}

Value TOMBSUM(const Value& a, const Value& b) {
  Value out = Value::array();
  for (const Value* x : {&a, &b})
    if (x->isArray()) out.asArray()->items.insert(out.asArray()->items.end(), x->asArray()->items.begin(), x->asArray()->items.end());
  return out;
}

Value TOMBSUMS(const Value& set, const Value& add) {
  Value out = Value::array(set.isArray() ? set.asArray()->items : std::vector<Value>{});
  if (add.isArray())
    for (const Value& e : add.asArray()->items)
      if (NINCSFLDELEM(set, e)) out.asArray()->items.push_back(e);
  return out;
}

bool NINCSFLDELEM(const Value& set, const Value& elem) {
  if (!elem.isArray() || !set.isArray()) return true;
  for (const Value& s : set.asArray()->items)
    if (FEGYEZIK(s, elem)) return false;
  return true;
}

bool FEGYEZIK(const Value& x, const Value& y) {
  if (x.type() == y.type()) {
    if (x.isNumeric()) return x.asNumber() == y.asNumber();
    if (!x.isArray()) return false;
    if (!FLDEGYEZIK(elem(x, 1), elem(y, 1))) return false;
    if (elem(x, 1).isString()) return elem(x, 2).type() == elem(y, 2).type();
    return FLDEGYEZIK(elem(x, 2), elem(y, 2)) && FEGYEZIK(elem(x, 3), elem(y, 3));
  }
  // A look-up column through key column y stands for the plain column y.
  return x.isArray() && FLDEGYEZIK(elem(x, 2), y);
}

VAB_REGISTER(print_lists_spec_arrays) {
  using rt::Args;
  rt::registerFunction("FLDSPECADD", [](Args a) { return FLDSPECADD(a[1], a[2], a[3], a[4], a[5], a.count()); }, 3, 5);
  rt::registerFunction("TOMBSUM", [](Args a) { return TOMBSUM(a[1], a[2]); }, 2, 2);
  rt::registerFunction("TOMBSUMS", [](Args a) { return TOMBSUMS(a[1], a[2]); }, 2, 2);
  rt::registerFunction("NINCSFLDELEM", [](Args a) { return Value(NINCSFLDELEM(a[1], a[2])); }, 2, 2);
  rt::registerFunction("FEGYEZIK", [](Args a) { return Value(FEGYEZIK(a[1], a[2])); }, 2, 2);
}

}  // namespace vab
