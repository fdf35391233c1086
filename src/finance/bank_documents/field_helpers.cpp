// The bank document form's field helpers: the edit mark and the amount picture of a entry, the
// placement of entries in a long form, the checks of the amount, the statement number and the
// remark, the settlement-currency rate, the secondary-account switch, the guarded correction of
// the forint amount and the bank module's texts.
#include <cmath>

#include "finance/bank_documents/bank_window.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/currency_arith.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/entry/field_access.h"
#include "ui/entry/modal_reader.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

void say(const std::string& text, const Value& win = {}) { util::callIfExists("RMESSAGEBOX", {win, Value(), Value(text)}); }

Value trueBlock() { return Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(true); }, "{||.T.}")); }

}  // namespace

void SETYESNOEDIT(const Value& spec, const Value& value) {
  if (!spec.isArray()) return;
  while (spec.asArray()->size() < 7) spec.asArray()->items.emplace_back();
  setElem(spec, 7, value);
}

void SETTAG(const Value& spec, int mode) {
  if (mode <= 2 || !spec.isArray()) return;
  while (spec.asArray()->size() < 4) spec.asArray()->items.emplace_back();
  setElem(spec, 4, Value("999,999,999.99"));
}

Value APOSSET(int mode, const Value& shown, Value* wide) {
  const size_t n = shown.isArray() ? shown.asArray()->size() : 0;
  if (n <= static_cast<size_t>(mode < 2 ? 22 : 20)) return Value();
  std::vector<Value> positions(n);
  for (size_t i = 1; i <= n; ++i) {
    const Value spec = shown.asArray()->at(static_cast<int64_t>(i));
    const int p = specPosition(spec);
    if (p == kDevertek || p == kSzdevert) {
      positions[i - 1] = Value::array({Value(0), Value(40)});
      SETTAG(spec, mode);
    } else if (p == kFaj) {
      positions[i - 1] = Value::array({Value(0), Value(40)});
    } else if (p == kOsszeg || p == kDbankktg || p == kDdbnkktg || p == kDkerelt) {
      SETTAG(spec, mode);
    }
  }
  if (wide) *wide = Value(true);
  return Value::array(std::move(positions));
}

bool bankOSSZELL(const Value& amount, const Value& start) {
  if (rt::money::compare(amount.numberOr(0), start.numberOr(0)) >= 0) return true;
  say("A számla értékénél csak nagyobb vagy egyenlő lehet !", util::callIfExists("MESSAGW"));
  return false;
}

bool KIVELL(const Value& stored, const Value& entered) {
  const double s = stored.numberOr(0), e = entered.numberOr(0);
  return s == e || e == 0;
}

bool BBMEGJELL() {
  const int advance = formPos(kElo), remark = formPos(kKozlem);
  if (advance && !rt::isEmpty(formValue(advance)) &&
      rt::alltrim(remark ? formValue(remark).stringOr("") : std::string()).size() < 5) {
    say("A közlemény mezőbe írja be a proforma|vagy a jutalék előleg számla számát !");
    return false;
  }
  return true;
}

Value DEVVSZAM(const Value& value) {
  const int ft = formPos(kOsszeg), sdev = formPos(kSzdevert), srate = formPos(kSzdevsz);
  if (ft && sdev && srate && std::fabs(formValue(sdev).numberOr(0)) >= 0.01 && !settlementRateFixed()) {
    const double rate = rt::money::quotient(formValue(ft).numberOr(0), formValue(sdev).numberOr(0), 5);
    if (activeChanged() || rt::money::compare(std::fabs(rt::money::sub(formValue(srate).numberOr(0), rate)), 0.01) > 0) formSet(srate, Value::number(rate, 5));
  }
  return value;
}

bool OTOSB(Value& lMasodKell, const Value& /*aGet*/) {
  if (lMasodKell.isNil()) lMasodKell = Value(false);
  const Value active = entry::XGETACTIVE();
  if (util::varValue("lKett").logicalOr(false) && form::TDGETOBJ(active) && !lMasodKell.logicalOr(false)) {
    const Value buffer = form::callObj(active, "getEditBuffer");
    const std::string typed = buffer.stringOr("");
    const Value needs = rt::alltrim(typed).empty() ? Value() : util::callIfExists("VAN_KK", {Value(typed)});
    if (!rt::isEmpty(needs)) {
      lMasodKell = Value(true);
    } else if (const int second = formPos(kFokm); second && !rt::isEmpty(formValue(second))) {
      formSet(second, lookup::emptyValue(formValue(second)), false);
    }
  }
  return true;
}

void BFTEDIT() {
  const Value before = entry::XGETACTIVE();
  const int ft = formPos(kOsszeg);
  const Value get = ft ? entry::GETPOS(Value(ft)) : Value();
  if (!get.isObject()) return;
  auto* obj = get.asObject().get();
  const Value keptWhen = obj->getMember("bWhen"), keptValid = obj->getMember("bValid"), keptCargo = obj->getMember("cargo");
  obj->setMember("bWhen", trueBlock());
  obj->setMember("bValid", trueBlock());
  obj->setMember("cargo", Value());
  const Value start = form::callObj(get, "getData");
  for (;;) {
    const int key = entry::READMODALR(Value::array({get}));
    if (key == 27) {
      // Left without a correction: the amount stays what it was.
      form::callObj(get, "setData", {start});
      break;
    }
    const double now = form::callObj(get, "getData").numberOr(0);
    if (rt::money::compare(std::fabs(rt::money::sub(now, start.numberOr(0))), 10) <= 0) break;
    say("Az érték nagymértékben eltér az eredetitől,|nem javíthatja !");
    form::callObj(get, "setData", {start});
  }
  obj->setMember("bWhen", keptWhen);
  obj->setMember("bValid", keptValid);
  obj->setMember("cargo", keptCargo);
  if (before.isObject()) form::callObj(before, "setFocus");
}

std::string BBI_WMG(const std::string& code) {
  if (code == "1") return "Bankbizonylat ";
  if (code == "2") return "Bankbizonylat megjegyzések";
  if (code == "3") return "Nemlétező bankbizonylat";
  if (code == "4") return "A keresett bizonylat száma :";
  if (code == "5") return "Bankbizonylat leválogatás";
  return "";
}

VAB_REGISTER(bank_field_helpers) {
  rt::registerFunction("SETYESNOEDIT", [](rt::Args a) { return SETYESNOEDIT(a[1], a[2]), Value(); }, 1, 2);
  rt::registerFunction("SETTAG", [](rt::Args a) { return SETTAG(a[1], static_cast<int>(a[2].numberOr(0))), Value(); }, 1, 2);
  rt::registerFunction("APOSSET", [](rt::Args a) {
    Value wide = a[3];
    const Value r = APOSSET(static_cast<int>(a[1].numberOr(1)), a[2], &wide);
    if (a.count() >= 3 && !wide.isNil()) a.ref(3) = wide;
    return r;
  }, 2, 3);
  rt::registerFunction("KIVELL", [](rt::Args a) { return Value(KIVELL(a[1], a[2])); }, 2, 2);
  rt::registerFunction("BBMEGJELL", [](rt::Args) { return Value(BBMEGJELL()); }, 0, 0);
  rt::registerFunction("DEVVSZAM", [](rt::Args a) { return DEVVSZAM(a[1]); }, 0, 1);
  rt::registerFunction("OTOSB", [](rt::Args a) {
    Value flag = a[1];
    const bool r = OTOSB(flag, a[2]);
    if (a.count() >= 1) a.ref(1) = flag;
    return Value(r);
  }, 0, 2);
  rt::registerFunction("BFTEDIT", [](rt::Args) { return BFTEDIT(), Value(); }, 0, 0);
  rt::registerFunction("BBI_WMG", [](rt::Args a) { return Value(BBI_WMG(a[1].stringOr(""))); }, 0, 1, true);
}

}  // namespace vab::finance::bank
