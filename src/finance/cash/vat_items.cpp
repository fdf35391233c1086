#include "finance/cash/vat_items.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoice_print/print_language.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "finance/cash/value_at.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

std::mutex gVatMu;
std::vector<std::string> gVatAccounts;  // empty: read again on the next call

using detail::at;
// The element and its entry field (when the form has one) take the value; the description
// beside the field stays.
void put(const Value& aGet, int n, const Value& v) {
  if (!aGet.isArray() || n < 1 || static_cast<size_t>(n) > aGet.asArray()->size()) return;
  aGet.asArray()->items[static_cast<size_t>(n - 1)] = v;
  entry::GETSET(Value(n), v, Value(true));
}
using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
double amount(const Value& aGet, int n) { return at(aGet, n).numberOr(0); }
// A text as wide as the element it replaces (35 for an empty one).
Value sized(const Value& aGet, int n, const std::string& s) {
  const Value old = at(aGet, n);
  const size_t width = old.isString() && !old.asString().empty() ? rt::utf8Length(old.asString()) : 35;
  return Value(rt::padr(s, width));
}

// The job number goes with the VAT item where the item rows carry it (the customs tariff and
// weight, when on, are the row's last two elements).
bool rowsHaveJobNumber(const ItemLayout& l) { return l.rovatDb - (l.pfAdo ? 2 : 0) >= 6; }

// The voucher is in a currency (aGet[17] a code other than "HUF"): amounts at 2 decimals.
bool inCurrency(const Value& aGet) {
  const std::string dev = trimmed(at(aGet, 17));
  return !dev.empty() && dev != "HUF";
}

// The rate code of a VAT item's share of its base, by the intervals the rates are known by.
std::optional<std::string> rateByRatio(double ratio) {
  static const struct {
    double low, high;
    const char* code;
  } kBands[] = {{26, 28, "27"}, {24, 26, "25"}, {19, 21, "20"}, {14, 16, "15"}, {11, 13, "12"}, {4, 6, " 5"}};
  for (const auto& b : kBands)
    if (ratio > b.low && ratio < b.high) return std::string(b.code);
  return std::nullopt;
}

void split(const Value& aGet, int r, const ItemLayout& l, const VatRate& rate, const Value& job) {
  const int b = l.rowStart(r), n = l.rowStart(r + 1);
  const double gross = amount(aGet, b + kRowAmount);
  const int decimals = inCurrency(aGet) ? 2 : 0;
  const double net = vatBase(gross, rate.code, decimals);
  put(aGet, b + kRowAmount, Value::number(net, 2));
  put(aGet, n + kRowTitle, at(aGet, b + kRowTitle));
  const Value account = text(at(aGet, kKind)) == "B" ? rate.receiptAccount : rate.expenseAccount;
  const Value oldAccount = at(aGet, n + kRowAccount);
  const size_t accWidth = oldAccount.isString() && !oldAccount.asString().empty() ? rt::utf8Length(oldAccount.asString()) : 9;
  put(aGet, n + kRowAccount, Value(rt::padr(text(account), accWidth)));
  put(aGet, n + kRowText, sized(aGet, n + kRowText, PAFASZOVGEN(rate.code, net)));
  put(aGet, n + kRowAmount, Value::number(rt::money::sub(gross, net), 2));
  if (!rt::isEmpty(job)) put(aGet, n + kRowJob, job);
}

VatKey recompute(const Value& aGet, int r, const ItemLayout& l, const Value& job) {
  const int b = l.rowStart(r), n = l.rowStart(r + 1);
  const double base = amount(aGet, b + kRowAmount);
  // A base of 0 gives no ratio: the rate is asked for.
  std::optional<std::string> code;
  if (base != 0) code = rateByRatio(amount(aGet, n + kRowAmount) / base * 100);
  if (!code) {
    const auto chosen = chooseVatRate();
    if (!chosen) return VatKey::NoRate;
    code = chosen->code;
  }
  put(aGet, n + kRowText, sized(aGet, n + kRowText, PAFASZOVGEN(*code, base)));
  // Rounded as the split rounds: whole forints, or fillérs of a currency voucher.
  const int decimals = inCurrency(aGet) ? 2 : 0;
  put(aGet, n + kRowAmount, Value::number(rt::roundHalfAway(rt::money::percentOf(base, vatPercent(*code)), decimals), 2));
  if (!rt::isEmpty(job)) put(aGet, n + kRowJob, job);
  PPSUM(aGet, l);
  return VatKey::Recomputed;
}

using vab::say;

rt::ObjectPtr f6Button(const Value& aPButton) {
  if (!aPButton.isArray() || aPButton.asArray()->size() < 4) return nullptr;
  const Value b = aPButton.asArray()->at(4);
  return b.isObject() ? b.asObject() : nullptr;
}

}  // namespace

double vatPercent(const std::string& code) {
  size_t used = 0;
  const double v = rt::parseNumber(rt::ltrim(code), &used);
  return used == 0 ? 0 : v;
}

double vatBase(double gross, const std::string& code, int decimals) {
  // The gross to the fillér, times 100 over 100 + rate, on the decimals.
  const double percent = rt::money::add(100, vatPercent(code));
  if (rt::money::same(percent, 0)) return gross;
  return rt::money::quotient(rt::money::times(rt::roundHalfAway(gross, 2), 100), percent, decimals);
}

std::string PAFASZOVGEN(const std::string& code, double base) {
  return code + "% ÁFA, Alap:" + rt::fixedText(rt::roundHalfAway(base, 2), 2);
}

std::optional<VatRate> chooseVatRate() {
  const Value fado = rt::publics::get("fado");
  CurrentAreaBack back;
  Value area;
  if (!TableDesc::isDescriptor(fado) || !DBSELECT(fado, Value(false), Value(1), Value(), &area)) return std::nullopt;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return std::nullopt;
  const int number = w->number();
  w->goTop();
  const Value win = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  const Value title = Value::array({Value("ÁFA kulcsok"), Value(WMG("KV"))});
  const Value picked = util::callOrSay(
      "KODBROWSE", {fado, win, title, Value(), Value(), Value(1), Value(1), Value(), Value(false)}, "Az ÁFA kulcsok listája");
  if (!picked.isArray() || picked.asArray()->size() == 0) return std::nullopt;
  table::workAreas().select(number);
  w = table::workAreas().currentArea();
  if (!w || w->eof()) return std::nullopt;
  VatRate r;
  r.code = text(w->fieldGet(1));
  if (r.code.empty()) r.code = text(picked.asArray()->at(1));
  r.receiptAccount = w->fieldCount() >= 3 ? w->fieldGet(3) : Value("");
  r.expenseAccount = w->fieldCount() >= 4 ? w->fieldGet(4) : Value("");
  return r;
}

bool PAFALEHET(const std::string& account) {
  std::vector<std::string> list;
  {
    std::lock_guard lk(gVatMu);
    list = gVatAccounts;
  }
  if (list.empty()) {
    const Value fado = rt::publics::get("fado");
    CurrentAreaBack back;
    if (TableDesc::isDescriptor(fado) && DBSELECT(fado, Value(false), Value(1))) {
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip(1)) {
        for (int f : {3, 4}) {
          if (f > w->fieldCount()) continue;
          const std::string a = trimmed(w->fieldGet(f));
          if (!a.empty()) list.push_back(a);
        }
      }
    }
    std::lock_guard lk(gVatMu);
    if (gVatAccounts.empty()) gVatAccounts = list;
    list = gVatAccounts;
  }
  for (const std::string& e : list)
    if (account.starts_with(e)) return true;
  return false;
}

VatKey vatItemKey(const Value& aGet, int p, const ItemLayout& l) {
  int r = 0;
  for (int k = 1; k < l.rows && !r; ++k)
    if (p == l.rowStart(k) + kRowAmount || p == l.rowStart(k + 1) + kRowTitle) r = k;
  if (!r) return VatKey::Ignored;
  const int b = l.rowStart(r), n = l.rowStart(r + 1);
  const Value job = rowsHaveJobNumber(l) ? at(aGet, b + kRowJob) : Value();
  if (rt::isEmpty(at(aGet, n + kRowTitle)) && amount(aGet, n + kRowAmount) == 0) {
    const auto rate = chooseVatRate();
    if (!rate) return VatKey::NoRate;
    split(aGet, r, l, *rate, job);
    return VatKey::Split;
  }
  if (PAFALEHET(text(at(aGet, n + kRowAccount)))) return recompute(aGet, r, l, job);
  say("A főkönyvi szám valószínűleg nem ÁFA karton !");
  return VatKey::NotVat;
}

bool AFAVSZ(const Value& oGet, const Value& exitFlag, const Value& aPButton) {
  CurrentAreaBack back;
  const rt::ObjectPtr button = f6Button(aPButton);
  if (button && !button->callMethod("isEnabled", {}).logicalOr(true)) return false;
  int p = 0;
  if (oGet.isNumeric()) {
    p = static_cast<int>(oGet.asNumber());
  } else if (oGet.isObject()) {
    const Value sub = oGet.asObject()->getMember("subscript");
    p = static_cast<int>((sub.isArray() ? at(sub, 1) : sub).numberOr(0));
  }
  const Value aGet = util::varValue("aGet");
  if (vatItemKey(aGet, p, windowLayout()) == VatKey::Ignored) return true;
  if (oGet.isObject()) oGet.asObject()->callMethod("setFocus", {});
  if (exitFlag.isBlock()) {
    Value yes(true);
    rt::evalBlock(exitFlag, std::span<Value>(&yes, 1));
  }
  if (button && F6PBKAPCSOL()) button->callMethod("disable", {});
  util::callIfExists("TDMTQ");
  return true;
}

bool VANPAFA(const Value& aGet, int p, const Value&) {
  if (util::callIfExists("NLASTKEY").numberOr(0) == 3) return true;
  const std::string account = text(at(aGet, p - 2));
  if (!PAFALEHET(account) || sales::AFAFORMELL(rt::upper(trimmed(at(aGet, p))))) return true;
  const std::string a = sales::AFAFORMMSG();
  if (a != "J") return a == "I";
  const ItemLayout l = windowLayout();
  const double base = amount(aGet, p + 1 - l.rovatDb);
  std::optional<std::string> code;
  if (base != 0) {
    const double ratio = amount(aGet, p + 1) / base * 100;
    if (ratio >= 26 && ratio < 28) code = "27";
    else if (ratio > 24 && ratio < 26) code = "25";
    else if (ratio > 11 && ratio < 13) code = "12";
  }
  if (!code) {
    const auto chosen = chooseVatRate();
    if (!chosen) return false;
    code = chosen->code;
  }
  const Value now = at(aGet, p);
  const size_t width = now.isString() ? rt::utf8Length(now.asString()) : 35;
  const Value t(rt::padr(PAFASZOVGEN(*code, base), width));
  aGet.asArray()->items[static_cast<size_t>(p - 1)] = t;
  entry::GETSET(Value(p), t, Value(true));
  return true;
}

void POST_F6() {
  util::callIfExists("POSTAPPEVENT", {Value(1048580), Value(65653), Value(), entry::XGETACTIVE()});
}

namespace vat_detail {
void resetForTests() {
  std::lock_guard lk(gVatMu);
  gVatAccounts.clear();
}
}  // namespace vat_detail

VAB_REGISTER(finance_cash_vat_items) {
  rt::registerFunction("AFAVSZ", [](rt::Args a) {
    Value flag = a[2];
    bool handled = false;
    if (!flag.isBlock()) {
      // By reference: the caller's variable becomes true when an item was worked on.
      flag = Value(rt::CodeBlock::fromFunction([&handled](rt::Args b) {
        handled = b.count() >= 1 && b[1].logicalOr(false);
        return Value(handled);
      }));
    }
    const bool r = AFAVSZ(a[1], flag, a[3]);
    if (handled && a.count() >= 2) a.ref(2) = Value(true);
    return Value(r);
  }, 1, 4);
  rt::registerFunction("VANPAFA", [](rt::Args a) {
    return Value(VANPAFA(util::varValue("aGet"), static_cast<int>(a[1].numberOr(0)), entry::XGETACTIVE()));
  }, 1, 1);
  rt::registerFunction("PAFASZOVGEN", [](rt::Args a) { return Value(PAFASZOVGEN(a[1].stringOr(""), a[2].numberOr(0))); }, 2, 2);
  rt::registerFunction("PAFALEHET", [](rt::Args a) { return Value(PAFALEHET(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("POST_F6", [](rt::Args) { return POST_F6(), Value(); }, 0, 0);
}

}  // namespace vab::finance::cash
