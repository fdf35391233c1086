#include "print/lists/headings.h"

#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/lists/lists_util.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/lang.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

// Character 255 of code page 852.
constexpr const char* kNbsp = "\u00A0";

using lists_detail::elem;

bool sameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isArray() || a.isBlock() || a.isObject()) return false;
  return rt::valuesEqual(a, b, true);
}

}  // namespace

std::string GLCONV(const Value& row, const Value& picture) {
  const Value& lo = elem(row, 1);
  const Value& flag = elem(row, 4);
  const bool marked = row.isArray() && row.asArray()->size() >= 4 && !rt::isEmpty(flag) && !flag.isArray();
  std::string result;
  for (size_t k = 1; k <= 2; ++k) {
    const Value& v = elem(row, k);
    if (rt::isEmpty(v) && !marked) continue;
    std::string s = DATATOSTR(v);
    if (marked) {
      if (flag.isString() && k == 1) result = txt("Nem ", "Nicht ", "Not ");
      if (lo.isString() && rt::isEmpty(Value(s)) && k == 1) s = txt("üres", "Leer", "Empty");
      if (k == 2 && sameValue(lo, v)) continue;
    }
    const bool noLower = rt::isEmpty(lo);
    const std::string joiner = k == 1 ? std::string() : noLower ? txt("", " bis ", " to ") : std::string(" - ");
    const std::string value = lo.isNumeric() && v.isNumeric() && picture.isString() && !picture.asString().empty()
                                  ? std::string(rt::ltrim(rt::transform(v, picture.asString())))
                                  : std::string(rt::alltrim(s));
    const std::string suffix = k == 2 && noLower ? txt("-ig", "", "") : std::string();
    result += joiner + value + suffix;
  }
  return result;
}

std::string GLEVFELT(const Value& table, const Value& specs, const Value& controls, const Value& rows,
                     const Value& skipHidden) {
  if (!rows.isArray() || rows.asArray()->items.empty() || !specs.isArray()) return {};
  const bool skip = skipHidden.logicalOr(false);
  const std::string orJoiner = txt(" vagy ", " oder ", " or ");
  std::string text;
  for (size_t i = 1; i <= specs.asArray()->size(); ++i) {
    const Value& control = elem(controls, i);
    if (skip && control.isArray() && !control.asArray()->items.empty() && elem(control, 1).isLogical() &&
        !elem(control, 1).asLogical())
      continue;
    const Value& row = elem(rows, i);
    if (!row.isArray()) continue;
    const Value& picture = elem(control, 3);
    std::string t = GLCONV(row, picture);
    if (const Value& alts = elem(row, 4); alts.isArray()) {
      auto& items = alts.asArray()->items;
      std::erase_if(items, [&](const Value& a) {
        return sameValue(elem(a, 1), elem(row, 1)) && sameValue(elem(a, 2), elem(row, 2));
      });
      for (const Value& a : items) {
        if (rt::isEmpty(elem(a, 1)) && rt::isEmpty(elem(a, 2))) continue;
        if (!t.empty()) t += orJoiner;
        t += GLCONV(a, picture);
      }
    }
    if (!t.empty()) text += kNbsp + lookup::FEJGEN(table, specs.asArray()->at(static_cast<int64_t>(i)), Value(2)) + " : " + t;
  }
  return text;
}

std::string GLEVSORT(const Value& table, const Value& specs, const Value& sort) {
  std::string text;
  if (!sort.isArray()) return text;
  const size_t count = specs.isArray() ? specs.asArray()->size() : 0;
  for (const Value& s : sort.asArray()->items) {
    const double n = s.isNumeric() ? s.asNumber() : rt::val(std::string(rt::alltrim(s.stringOr("")))).value;
    // A level beyond the field specs names nothing, as a level that is not positive.
    if (n < 1 || n > static_cast<double>(count)) continue;
    text += text.empty() ? txt(std::string(kNbsp) + "Rendezettség", " Reihenfolge", "Order by") + " : " : std::string(", ");
    text += lookup::FEJGEN(table, specs.asArray()->at(static_cast<int64_t>(n)), Value(2));
  }
  return text;
}

VAB_REGISTER(print_lists_headings) {
  using rt::Args;
  rt::registerFunction("GLEVFELT", [](Args a) { return Value(GLEVFELT(a[1], a[2], a[3], a[4], a[5])); }, 4, 5);
  rt::registerFunction("GLCONV", [](Args a) { return Value(GLCONV(a[1], a[2])); }, 1, 2);
  rt::registerFunction("GLEVSORT", [](Args a) { return Value(GLEVSORT(a[1], a[2], a[3])); }, 3, 3);
}

}  // namespace vab
