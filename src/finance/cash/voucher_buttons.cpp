#include "finance/cash/voucher_save.h"

#include <cmath>
#include <memory>
#include <optional>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/cash/desks.h"
#include "finance/cash/item_visit.h"
#include "finance/cash/links.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash_closing/currency_stock.h"
#include "finance/tables/money.h"
#include "finance/tables/record_keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

#include "finance/cash/voucher_parts.h"

namespace vab::finance::cash {

using rt::Value;
using util::callIfExists;

using namespace voucher_parts;

namespace voucher_parts {

// The push buttons under the form, left to right (the F6 button the fourth).
void makeButtons(VoucherWindow& w, bool rounding) {
  if (!w.aPButton.isArray()) w.aPButton = Value::array();
  auto& buttons = w.aPButton.asArray()->items;
  double x = callIfExists("DEF_FONTWIDTH").numberOr(8);
  const double step = w.buttonStep > 0 ? w.buttonStep : x * 13.5;
  auto add = [&](const Value& b) {
    buttons.push_back(b);
    x += step;
  };
  const Value pos = Value::array({Value::number(x), Value(0)});
  add(callIfExists("PBGENR", {Value(12), Value(1048580), Value(27), w.oWin, Value::array({Value::number(x), Value(0)}),
                              callIfExists("R_TOOL", {Value(2)})}));
  add(callIfExists("PBGENR", {Value(11), Value(1048580), Value(65570), w.oWin, Value::array({Value::number(x), Value(0)}),
                              callIfExists("R_TOOL", {Value(3)})}));
  add(callIfExists("BUTTONGEN", {w.oWin, Value(13), rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("F1POST"); }),
                                 Value::array({Value::number(x), Value(0)}), callIfExists("R_TOOL", {Value(4)})}));
  const Value f6 = callIfExists("BUTTONGEN1", {w.oWin, Value("F6:ÁFA tétel gen."),
                                               rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("POST_F6"); }),
                                               Value::array({Value::number(x), Value(0)}), Value(), Value(true)});
  add(f6);
  if (F6PBKAPCSOL() && f6.isObject()) f6.asObject()->callMethod("disable", {});
  if (rounding) {
    const std::string word = w.language == 2 ? "Runden" : w.language == 3 ? "Round" : "Kerekítés";
    add(callIfExists("BUTTONGEN1", {w.oWin, Value("F7:" + word),
                                    rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("POST_F7"); }),
                                    Value::array({Value::number(x), Value(0)}), Value(), Value(true)}));
  }
  (void)pos;
}

}  // namespace voucher_parts

}  // namespace vab::finance::cash
