#include "sales/helpers/amount_width.h"

#include <algorithm>

#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

std::string SZAMLENELL(const Value& amount, const Value& widthArg, const Value& forceArg, const Value& local) {
  const bool force = !rt::isEmpty(forceArg);
  const size_t width = rt::guardedSize(widthArg, "SZAMLENELL");
  std::string text(rt::ltrim(amount.isString() ? amount.asString() : DATATOSTR(amount)));
  if ((rt::utf8Length(rt::alltrim(text)) > width || force) && text.find('.') != std::string::npos) {
    // Zeros go from the end, never past the point; a text that has come within the width keeps
    // the rest of its decimals unless forced.
    while (!text.empty() && text.back() == '0') {
      const size_t before = rt::utf8Length(text);
      text.pop_back();
      if (before < width && !force) break;
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (!rt::isEmpty(local)) {
    const bool point = text.find('.') != std::string::npos;
    text = rt::strtran(rt::strtran(text, ".", "|"), ",", ".");
    text = point ? rt::strtran(text, "|", ",") : text + ",-";
  }
  const size_t len = rt::utf8Length(text);
  if (len >= width) return std::string(rt::utf8Left(text, width));
  return std::string(width - len, ' ') + text;
}

std::string ARENGSTR() {
  Value discount;
  table::WorkArea* a = table::workAreas().currentArea();
  if (const int pos = a ? a->fieldPos("ARENGEDM") : 0; pos > 0) discount = a->fieldGet(pos);
  else rt::findVar("ArEngedm", discount);
  const std::string text = DATATOSTR(discount);
  return text + (rt::utf8Length(text) == 3 ? " %" : "%");
}

VAB_REGISTER(sales_amount_width) {
  using rt::Args;
  rt::registerFunction("SZAMLENELL", [](Args a) { return Value(SZAMLENELL(a[1], a[2], a[3], a[4])); }, 2, 4, true);
  rt::registerFunction("ARENGSTR", [](Args) { return Value(ARENGSTR()); }, 0, 0);
}

}  // namespace vab::sales
