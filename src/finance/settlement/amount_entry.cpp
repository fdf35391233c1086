// The check of an amount typed into the cell of a selection list (FTELL, BFTELL) and its
// companions: the live entries of a selection array, the value a column shows, the refusals.
#include "finance/settlement/amount_entry.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance::settle {

using rt::Args;
using rt::Value;

namespace {

std::mutex gSwitchMutex;
int gMore = -1;  // FIZLEHETTOBB: -1 not yet worked out

Value say(const std::string& text, const Value& answers = {}) {
  return util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), answers});
}
bool yes(const Value& answer) {
  const std::string a = rt::upper(std::string(rt::alltrim(answer.stringOr(""))));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}
std::string money(double v) { return std::string(rt::alltrim(rt::str(v, 15, 2))); }

// The line browse's column `n` (NIL when no line browse runs in this thread).
Value columnOf(int n) { return form::callObj(util::callIfExists("GETTBROWS"), "GetColumn", {Value(n)}); }

Value cellValue(int n) {
  const Value col = columnOf(n);
  return col.isNil() ? Value() : COLERTEK(col);
}

// The amount entry of both sides; `more` the sales side's array of confirmed remainders.
bool amountCheck(const Value& x, const Value& aSelected, const Value& aFizFt, const Value& aRecno, const Value& nPosArg,
                 const Value& bOssz, const Value* aKellFt) {
  if (x.isObject()) x.asObject()->setMember("cargo", Value());
  const Value link = form::objMember(columnOf(1), "dataLink");
  const Value mark = link.isBlock() ? link.asBlock()->call(Args{}) : Value();
  auto undo = [&] {
    form::callObj(x, "UnDo");
    return false;
  };
  if (!mark.stringOr("").starts_with("->")) {
    say("Csak a kijelölt tételeket módosíthatja !");
    return undo();
  }
  const Value data = form::callObj(x, "GetData");
  const double nVal = rt::roundHalfAway(data.numberOr(0), 2);
  int nPos = static_cast<int>(nPosArg.numberOr(0));
  if (nPos < 1 || !aSelected.isArray() || static_cast<size_t>(nPos) > aSelected.asArray()->size()) {
    say("Csak a kijelölt tételeket módosíthatja !");
    return undo();
  }
  // The remainder as the list shows it, in fillér.
  const double nHat = rt::roundHalfAway(rt::money::sub(cellValue(2).numberOr(0), cellValue(3).numberOr(0)), 2);
  if ((nHat > 0 && nVal < 0) || (nHat < 0 && nVal > 0)) {
    say("Az érték (" + money(nVal) + ") előjele eltér|a hátralék értékének (" + money(nHat) + ") előjelétől !");
    return undo();
  }
  if (std::abs(nVal) > std::abs(nHat)) {
    if (aKellFt && FIZLEHETTOBB()) {
      if (!yes(say("A beírt érték nagyobb a számla hátralék értéknél !|Jóváhagyja ?", Value("IN")))) return undo();
      if (aKellFt->isArray()) {
        auto& items = aKellFt->asArray()->items;
        if (items.size() < static_cast<size_t>(nPos)) items.resize(static_cast<size_t>(nPos), Value::number(0, 2));
        items[static_cast<size_t>(nPos) - 1] = Value::number(nHat, 2);
      }
    } else {
      say("Az érték (" + money(nVal) + ") nem haladhatja meg|a hátralék értékét (" + money(nHat) + ")");
      return undo();
    }
  }
  if (nVal == 0) {
    ADELSLOT(aSelected, nPos);
    ADELSLOT(aFizFt, nPos);
    ADELSLOT(aRecno, nPos);
    if (aKellFt && aKellFt->isArray() && aKellFt->asArray()->size() >= static_cast<size_t>(nPos)) ADELSLOT(*aKellFt, nPos);
  } else if (aFizFt.isArray() && aFizFt.asArray()->size() >= static_cast<size_t>(nPos)) {
    aFizFt.asArray()->items[static_cast<size_t>(nPos) - 1] = Value::number(nVal, 2);
  }
  if (bOssz.isBlock()) bOssz.asBlock()->call(Args{});
  if (x.isObject()) {
    const std::string pic = form::objMember(x, "cPicture").stringOr("");
    x.asObject()->setMember("cOriginal", Value(pic.empty() ? money(nVal) : rt::transform(Value::number(nVal, 2), pic)));
    x.asObject()->setMember("cargo", Value(true));
  }
  return true;
}

}  // namespace

int ALEN(const Value& x) {
  if (!x.isArray()) return 0;
  int n = 0;
  for (const Value& v : x.asArray()->items) n += v.isNil() ? 0 : 1;
  return n;
}

bool KIVELEM(const Value& aSelected, const Value& key) {
  if (!aSelected.isArray()) return false;
  for (const Value& v : aSelected.asArray()->items)
    if (!v.isNil() && rt::valuesEqual(v, key, true)) return true;
  return false;
}

Value COLERTEK(const Value& column) {
  const Value link = form::objMember(column, "dataLink");
  const Value v = link.isBlock() ? link.asBlock()->call(Args{}) : Value();
  if (v.isString()) return VALSTRTRAN(v.asString());
  return v;
}

void ADELSLOT(const Value& array, int nPos) {
  if (!array.isArray() || nPos < 1) return;
  auto& items = array.asArray()->items;
  if (static_cast<size_t>(nPos) > items.size()) return;
  for (size_t i = static_cast<size_t>(nPos) - 1; i + 1 < items.size(); ++i) std::swap(items[i], items[i + 1]);
  items.back() = Value();
}

bool FTELL(const Value& x, const Value& aSelected, const Value& aFizFt, const Value& aRecno, const Value& nPos,
           const Value&, const Value& bOssz, const Value& aKellFt) {
  return amountCheck(x, aSelected, aFizFt, aRecno, nPos, bOssz, &aKellFt);
}

bool BFTELL(const Value& x, const Value& aSelected, const Value& aFizFt, const Value& aRecno, const Value& nPos,
            const Value&, const Value& bOssz) {
  return amountCheck(x, aSelected, aFizFt, aRecno, nPos, bOssz, nullptr);
}

bool FIZLEHETTOBB() {
  std::lock_guard lock(gSwitchMutex);
  if (gMore < 0) gMore = (FELHNEV().starts_with("KOLIDERA") || VANFILE("SZFIZLTB.TXT")) ? 1 : 0;
  return gMore == 1;
}

void resetAmountEntry() {
  std::lock_guard lock(gSwitchMutex);
  gMore = -1;
}

VAB_REGISTER(settle_amount_entry) {
  rt::registerFunction("ALEN", [](Args a) { return Value(ALEN(a[1])); }, 0, 1, true);
  rt::registerFunction("KIVELEM", [](Args a) { return Value(KIVELEM(a[1], a[2])); }, 0, 2, true);
  rt::registerFunction("COLERTEK", [](Args a) { return COLERTEK(a[1]); }, 1, 1);
  rt::registerFunction("FTELL", [](Args a) { return Value(FTELL(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8])); }, 1, 8);
  rt::registerFunction("BFTELL", [](Args a) { return Value(BFTELL(a[1], a[2], a[3], a[4], a[5], a[6], a[7])); }, 1, 7);
  rt::registerFunction("FIZLEHETTOBB", [](Args) { return Value(FIZLEHETTOBB()); }, 0, 0);
  rt::registerFunction("SZLFOLYT", [](Args) { return Value(9); }, 0, 0);
  rt::registerFunction("SZSELOHIBA", [](Args) { return say("Csak a kijelölt tételeket módosíthatja !"), Value(); }, 0, 0);
  rt::registerFunction("SZSELHIBA", [](Args a) {
    say("Az érték (" + money(a[1].numberOr(0)) + ") nem haladhatja meg|a hátralék értékét (" + money(a[2].numberOr(0)) + ")");
    return Value();
  }, 0, 2);
  rt::registerFunction("TAG", [](Args a) {
    return Value(rt::transform(Value::number(a[1].numberOr(0), 2), "9,999,999,999.99"));
  }, 1, 1, true);
}

}  // namespace vab::finance::settle
