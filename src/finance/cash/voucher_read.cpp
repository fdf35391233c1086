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

namespace {

// Modes 1 and 2: the buttons, the read, and on acceptance the save and its questions.
bool entryStep(VoucherWindow& w) {
  const std::string firstDev = w.aAtad.isArray() && at(w.aAtad, 6).isString() ? at(w.aAtad, 6).asString() : std::string();
  const bool rounding = PTFT(Value(w.cDev)) && KELLKEREK5() && !w.lAtad;
  makeButtons(w, rounding);
  Value exitKeys = Value::array();
  if (rounding) {
    callIfExists("SETGETKEY", {Value(7), exitKeys});
    // The read ends on the keys given as numbers: F7 (and its button's posted key) among them.
    exitKeys.asArray()->items.push_back(Value(65654));
  }
  const Value original = Value::array(w.aGet.asArray()->items);
  int key = 27;
  while (true) {
    key = static_cast<int>(callIfExists("READMODALR", {util::varValue("GetList"), exitKeys, Value(true), Value(), w.aPButton}).numberOr(27));
    if (key == 27) break;
    if (key == 65654 && rounding) {
      Value done(false);
      callIfExists("PBKEREKIT", {done});
      continue;
    }
    if (key == 3) break;
  }
  callIfExists("HELPCLOSE");
  w.endKey = key;
  (void)firstDev;
  if (key != 3) return false;
  w.lMentve = saveVoucher(w, original);
  afterSave(w, w.lMentve);
  return w.lMentve;
}

bool deleteStep(VoucherWindow& w) {
  w.lMentve = deleteVoucher(w);
  return w.lMentve;
}

}  // namespace

namespace voucher_parts {

// The form values as the read began (the trace compares with them), the window's own.
Value& originalValues() {
  static rt::PerTask<Value> values;
  return values.mine();
}

}  // namespace voucher_parts

bool saveVoucher(VoucherWindow& w, const Value& original) {
  originalValues() = original;
  const bool ok = w.nJel == 1 ? saveNew(w) : saveChanged(w);
  originalValues() = Value();
  return ok;
}

void afterSave(VoucherWindow& w, bool saved) {
  // A voucher not stored is not offered: the form's number may be another station's voucher.
  if (!saved) return;
  if (w.lNyomtat &&
      yes(callIfExists("RMESSAGEBOX", {Value(), Value("Nyomtatás !"), Value("Bizonylat nyomtatás indítható ?"), Value(), Value("IN")}))) {
    util::callOrSay("PTARBNY", {at(w.aGet, kNumber)}, "A pénztárbizonylat nyomtatása (PTARBNY)");
  }
  if (LRULAMUZ() && util::logicalIfExists("VANKULDES", {}, false) &&
      yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Továbbítás a workmanagerbe indítható ?"), Value(), Value("IN")}), "I")) {
    callIfExists("PBizNyomRulaPdf", {at(w.aGet, kNumber)});
  }
}

VAB_REGISTER(finance_cash_read) {
  setWindowHook(Hook::Entry, entryStep);
  setWindowHook(Hook::Delete, deleteStep);
  rt::registerFunction("PTDEVIR", [](rt::Args a) { return Value(PTDEVIR(util::varValue("aGet"), windowLayout(), a[1], a[2])); }, 0, 2);
}

}  // namespace vab::finance::cash
