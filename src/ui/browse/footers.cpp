#include "ui/browse/footers.h"

#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Value;

std::string BRFEJSPLIT(const std::string& heading, int at, std::string* second, int* width) {
  std::string first = heading, rest;
  int w = static_cast<int>(rt::utf8Length(heading));
  if (at > 0) {
    first = std::string(rt::substr(heading, 1, at - 1));
    rest = std::string(rt::substr(heading, at + 1));
    w = static_cast<int>(std::max(rt::utf8Length(first), rt::utf8Length(rest)));
  }
  if (second) *second = rest;
  if (width) *width = w;
  return first;
}

void TFOOTINGFRISS(const Value& grid, const Value& sums) {
  if (!grid.isObject() || !sums.isArray()) return;
  for (const Value& entry : sums.asArray()->items) {
    if (!entry.isArray() || entry.asArray()->items.size() < 2) continue;
    const auto& e = entry.asArray()->items;
    const int n = e[0].isNumeric() ? static_cast<int>(e[0].asInt()) : 0;
    if (n <= 0) continue;
    std::vector<Value> arg{Value(n)};
    const Value column = grid.asObject()->callMethod("GETCOLUMN", rt::Args(std::span<Value>(arg)));
    if (!column.isObject()) continue;
    Value col = column;
    const Value value = rt::evalBlock(e[1], std::span<Value>(&col, 1));
    const Value picture = column.asObject()->getMember("PICTURE");
    const std::string text = value.isNumeric() && picture.isString() && !picture.asString().empty()
                                 ? rt::transform(value, picture.asString())
                                 : DATATOSTR(value);
    column.asObject()->setMember("FOOTING", Value(text));
  }
}

VAB_REGISTER(ui_browse_footers) {
  using rt::Args;
  rt::registerFunction(
      "BRFEJSPLIT",
      [](Args a) {
        std::string second;
        int width = 0;
        const std::string first =
            BRFEJSPLIT(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), &second, &width);
        if (a.count() >= 3) a.ref(3) = Value(second);
        if (a.count() >= 4) a.ref(4) = Value(width);
        return Value(first);
      },
      1, 4);
  rt::registerFunction(
      "TFOOTINGFRISS",
      [](Args a) {
        TFOOTINGFRISS(a[1], a[2]);
        return Value();
      },
      1, 2);
}

}  // namespace vab::browse
