#include "sales/invoice_print2/difference_lines.h"

#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/invoice_print2/item_lines.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using item_text::amount;
using item_text::col;
using item_text::fit;
using item_text::kPos;
using item_text::row;
using item_text::say;

void KULONB2IR(const std::array<Value, 4>& s, bool dense, bool homeCurrency, bool last) {
  const double c = kPos();
  say(row() + 1, c, "Különbözet:");
  const double r = row();
  const std::string qty = DATATOSTR(s[0]);
  auto number = [&](size_t i) { return s[i].numberOr(0); };
  if (dense) {
    say(r, c + 61, fit(qty, 9, false, true));
    say(r, col() + 11, fit(amount(number(1), "999,999,999.99"), 12, true, true));
    say(r, col() + 5, fit(amount(number(2), "99,999,999.99"), 12, true, true));
    say(r, col(), fit(amount(number(3), "999,999,999.99"), 13, true, true));
  } else {
    // The columns of line-VAT mode 2 whatever the mode; the net and gross keep both decimals.
    say(r, c + 28, fit(qty, 8, false, false));
    say(r, c + 46, fit(amount(number(1), "999999999.99"), 12, false, true));
    say(r, c + 63, fit(amount(number(2), "999999999.99"), 12, homeCurrency, false));
    say(r, c + 75, fit(amount(number(3), "9999999999.99"), 13, false, true));
  }
  if (last) say(row() + 1, c, "");
}

VAB_REGISTER(sales_invoice_print2_difference) {
  rt::registerFunction(kDiff2Stage, [](rt::Args a) {
    std::array<Value, 4> sums{Value(0), Value(0), Value(0), Value(0)};
    if (a[1].isArray()) {
      const auto& items = a[1].asArray()->items;
      for (size_t i = 0; i < sums.size() && i < items.size(); ++i)
        if (items[i].isNumeric()) sums[i] = items[i];
    }
    KULONB2IR(sums, a[2].logicalOr(false), a[3].logicalOr(false), !rt::isEmpty(a[4]));
    return Value();
  }, 1, 4);
}

}  // namespace vab::sales
