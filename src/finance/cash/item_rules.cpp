// The entry rules of the cash voucher's item rows: which row fields open, which amounts are
// accepted, the reverse-charge ("FA%") rows and the F6 button; the legal titles of the items with
// the accounts they bring; and the cash rounding item.
#include <algorithm>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/cash/item_visit.h"
#include "finance/cash/voucher_items.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/code_check.h"
#include "ui/entry/field_access.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

Value at(const Value& a, int n) { return n >= 1 ? elem(a, static_cast<size_t>(n)) : Value(); }
using rt::text;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }
bool blank(const Value& v) { return rt::isEmpty(v); }
bool beginsWith(const std::string& s, std::string_view lit) { return s.compare(0, lit.size(), lit) == 0; }

// A value put into the form: into aGet, and through the entry field bound to it when the open
// form has one (which redisplays it).
void put(const Value& aGet, int n, const Value& v) {
  if (aGet.isArray() && n >= 1) {
    auto& items = aGet.asArray()->items;
    if (items.size() < static_cast<size_t>(n)) items.resize(static_cast<size_t>(n));
    items[static_cast<size_t>(n) - 1] = v;
  }
  entry::GETSET(Value(n), v, Value(true));
}

using vab::say;

// Kept for the run: what the installation's legal titles and marker files say is the same for
// every window. Each is read outside the lock (the reads let other windows run) and the first
// answer kept; the lock, because a background task may ask as well.
std::mutex gRunMutex;
std::optional<bool> gNegatives, gDirection, gNonDigit;
std::optional<std::vector<Value>> gRoundingTitles;
template <class T>
std::optional<T> keptForRun(const std::optional<T>& slot) {
  std::lock_guard lock(gRunMutex);
  return slot;
}
template <class T>
T keepForRun(std::optional<T>& slot, T value) {
  std::lock_guard lock(gRunMutex);
  if (!slot) slot = std::move(value);
  return *slot;
}

// The number a text begins with, leading blanks skipped (0 when it begins with no digit).
double leadingNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  return rt::val(s.substr(i)).value;
}

// The record of legal title `code` in KPJC (the work areas as they were afterwards); its fields
// by number, empty when not found.
std::vector<Value> titleRecord(const Value& code) {
  std::vector<Value> out;
  const std::string want = trimmed(code);
  if (want.empty()) return out;
  ItemTableVisit visit("kpjc", 0);
  table::WorkArea* w = visit.w();
  if (!w) return out;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted() || trimmed(w->fieldGet(1)) != want) continue;
    for (int i = 1; i <= w->fieldCount(); ++i) out.push_back(w->fieldGet(i));
    break;
  }
  return out;
}

bool vatAccountOfRates(const std::string& account) {
  if (account.empty()) return false;
  return util::logicalIfExists("PAFALEHET", {Value(account)}, false);
}

Value activeEntry() { return entry::XGETACTIVE(); }

}  // namespace

ItemLayout windowLayout() {
  ItemLayout l;
  l.fejLen = P_FEJ_LEN();
  l.rovatDb = PT_ROVATDB();
  l.rows = P_TET_DB();
  l.pfAdo = l.rovatDb >= 7;
  l.temaSzam = l.rovatDb == 6 || l.rovatDb == 8;
  if (const VoucherWindow* w = currentWindow()) {
    l.temaSzam = w->lTemaSzam && l.rovatDb >= 6;
    l.pfAdo = w->lPFAdo && l.rovatDb >= 7;
  }
  return l;
}

// ---- the grid's entry rules ----------------------------------------------------------------

bool PTVANJOGC(const Value& aGet, int pos, const ItemLayout& l) {
  return !blank(at(aGet, pos - l.rovatDb)) || !blank(at(aGet, pos));
}

bool titleOpen(const Value& aGet, int nJcPos, bool lAtad, const ItemLayout& l) {
  if (lAtad && !(nJcPos == l.rowStart(2) && !blank(at(aGet, nJcPos)))) return false;
  return PTVANJOGC(aGet, nJcPos, l);
}

bool negativeItemsAllowed() {
  if (const std::optional<bool> kept = keptForRun(gNegatives)) return *kept;
  const bool rounding = util::logicalIfExists("KELLKEREK5", {}, false);
  return keepForRun(gNegatives, rounding || util::markerFileFound("PTMINUSZ.TXT"));
}

namespace {
bool amountRule(double v) {
  const int sign = rt::money::compare(v, 0);
  return negativeItemsAllowed() ? sign != 0 : sign > 0;
}
}  // namespace

bool PTERTELL(const Value& aGet, int p) { return amountRule(at(aGet, p).numberOr(0)); }

bool PTTOELL(const Value& aGet, int p) {
  const std::string account = trimmed(at(aGet, p - 3));
  const std::string txt = text(at(aGet, p - 1));
  bool vatRow = false;
  if (beginsWith(account, "466") || beginsWith(account, "467")) {
    vatRow = true;
  } else if (beginsWith(account, "46")) {
    const Value foksz = util::varValue("foksz");
    if (foksz.isArray()) vatRow = lookup::KODKIF(foksz, Value(account), Value(4), Value(false)).numberOr(0) > 0;
  }
  const double amount = at(aGet, p).numberOr(0);
  if (beginsWith(txt, " 0%") || (vatRow && leadingNumber(txt) == 0)) return rt::money::compare(amount, 0) == 0;
  return amountRule(amount);
}

bool PBFADOKELL(const Value& aGet, int nJcPos, int fadoPos) {
  const bool f = beginsWith(text(at(aGet, nJcPos + 3)), "FA%");
  if (f && !blank(at(aGet, nJcPos + 4))) put(aGet, nJcPos + 4, Value::number(0, 2));
  if (!f && fadoPos > 0 && !blank(at(aGet, nJcPos + fadoPos - 1))) {
    put(aGet, nJcPos + fadoPos - 1, Value(std::string(10, ' ')));
    put(aGet, nJcPos + fadoPos, Value::number(0, 0));
  }
  return f;
}

bool SETPB(const Value& aPButton, const Value& aGet, int p, bool afterTitle, const ItemLayout& l) {
  if (!aPButton.isArray() || aPButton.asArray()->size() < 4) return true;
  const Value button = aPButton.asArray()->at(4);
  if (!button.isObject()) return true;
  auto obj = button.asObject();
  const bool enabled = obj->callMethod("isEnabled", {}).logicalOr(true);
  if (!afterTitle) {
    const std::string prev = trimmed(at(aGet, p)), mine = trimmed(at(aGet, p + l.rovatDb));
    if (!enabled && (prev.empty() || (!vatAccountOfRates(prev) && !vatAccountOfRates(mine))))
      obj->callMethod("enable", {});
  } else if (enabled && util::logicalIfExists("F6PBKAPCSOL", {}, true)) {
    obj->callMethod("disable", {});
  }
  return true;
}

// ---- legal titles --------------------------------------------------------------------------

bool KPJCSZUR() {
  if (const std::optional<bool> kept = keptForRun(gDirection)) return *kept;
  {
    bool flag = false;
    ItemTableVisit visit("kpjc", 1);
    if (table::WorkArea* w = visit.w(); w && w->fieldCount() >= 4) {
      if (w->eof()) w->goTop();
      flag = w->fieldDef(4).len == 1;
    }
    flag = keepForRun(gDirection, flag);
    if (flag) {
      const Value kpjc = util::varValue("kpjc");
      if (kpjc.isArray()) {
        for (size_t el : {size_t{2}, size_t{3}}) {
          const Value list = elem(kpjc, el);
          if (list.isArray() && list.asArray()->size() >= 4) list.asArray()->items[3] = Value("Bevétel/Kiadás");
        }
      }
    }
    return flag;
  }
}

bool VANCHAR() {
  if (const std::optional<bool> kept = keptForRun(gNonDigit)) return *kept;
  {
    bool flag = false;
    ItemTableVisit visit("kpjc", 1);
    if (table::WorkArea* w = visit.w()) {
      for (w->goTop(); !w->eof(); w->skip(1)) {
        for (char c : std::string(rt::rtrim(text(w->fieldGet(1)))))
          if (static_cast<unsigned char>(c) > '9') {
            flag = true;
            break;
          }
      }
    }
    return keepForRun(gNonDigit, flag);
  }
}

std::string JOGCPIC() {
  if (VANCHAR()) return "@!";
  std::string pic = "999";
  ItemTableVisit visit("ptartet", 1);
  if (table::WorkArea* w = visit.w(); w && w->fieldCount() >= 3) {
    const int len = w->fieldDef(3).len;
    if (len > 0) pic = std::string(static_cast<size_t>(len), '9');
  }
  return pic;
}

bool V_KPJC(bool emptyAccepted, bool noDirectionFilter) {
  const Value kpjc = util::varValue("kpjc");
  const int back = table::workAreas().current();
  table::WorkArea* filtered = nullptr;
  if (!noDirectionFilter && KPJCSZUR()) {
    const VoucherWindow* win = currentWindow();
    const std::string kind = win ? win->kind() : text(at(util::varValue("aGet"), kKind));
    Value a;
    if (DBSELECT(kpjc, Value(false), Value(1), Value(), &a)) {
      filtered = table::workAreas().area(static_cast<int>(a.numberOr(0)));
      if (filtered) {
        // The kind is held by the filter itself: only its text is shown.
        filtered->setFilter(rt::CodeBlock::fromFunction([kind, filtered](rt::Args) {
                              return Value(rt::padr(text(filtered->fieldGet(4)), 1) == rt::padr(kind, 1));
                            }),
                            "FieldGet(4)=aGet[2 ]");
      }
    }
  }
  const Value order = util::callIfExists("JCINDEX");
  const Value pickOrder = order.numberOr(0) > 0 ? order : Value();
  const Value winSpec = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
  const Value pick = Value(rt::CodeBlock::fromFunction([kpjc, pickOrder, winSpec](rt::Args) {
    return util::callIfExists("KODEDIT", {kpjc, pickOrder, Value(true), winSpec});
  }));
  Value args[] = {kpjc, pick, Value(emptyAccepted)};
  const bool ok = entry::KODELL(rt::Args(std::span<Value>(args, 3)));
  if (filtered) filtered->clearFilter();
  table::workAreas().select(back);
  return ok;
}

bool PMASODKELL(const std::string& account) {
  if (!util::varValue("lKett").logicalOr(false) || !VANDBFILE("KHKN")) return false;
  const Value list = util::callIfExists("VAN_KK", {Value(account)});
  return list.isArray() && list.asArray()->size() > 0;
}

bool KPJBEIR(const Value& aGet, int p, bool* hasTitle, bool lAtad, const ItemLayout& l) {
  const Value field = activeEntry();
  const Value title = at(aGet, p);
  if (hasTitle) *hasTitle = !blank(title);
  const bool bube = util::logicalIfExists("BUBE", {}, false);
  if (!blank(title)) {
    const bool changed = field.isObject() && field.asObject()->getMember("changed").logicalOr(false);
    const std::vector<Value> rec = titleRecord(title);
    const int fields = static_cast<int>(rec.size());
    auto fieldOf = [&](int n) { return n >= 1 && n <= fields ? rec[static_cast<size_t>(n) - 1] : Value(); };
    const Value txt = at(aGet, p + 3);
    if (blank(txt) || (changed && !lAtad)) {
      const size_t width = std::max<size_t>(rt::utf8Length(text(txt)), 35);
      put(aGet, p + 3, Value(rt::padr(text(fieldOf(2)), width)));
    }
    if (fields > 2 && (blank(at(aGet, p + 1)) || changed)) {
      int column = 3;
      const double desk = at(aGet, kDesk).numberOr(0);
      if (bube && desk > 0 && desk < 4) column = static_cast<int>(desk) + 2;
      const Value acc = fieldOf(column);
      if (!blank(acc)) put(aGet, p + 1, acc);
    }
    const bool jobs = util::varValue("lMunkaszam").logicalOr(false);
    if (fields > 3 && !bube && PMASODKELL(trimmed(at(aGet, p + 1))) && (blank(at(aGet, p + 2)) || changed))
      put(aGet, p + 2, fieldOf(4));
    if (fields > 3 && jobs && (blank(at(aGet, p + 2)) || changed)) put(aGet, p + 2, fieldOf(4));
  } else if (p != l.fejLen + 1 && !blank(at(aGet, p + 3))) {
    put(aGet, p + 1, Value(std::string(9, ' ')));
    put(aGet, p + 2, Value(std::string(9, ' ')));
    put(aGet, p + 3, Value(std::string(35, ' ')));
    put(aGet, p + 4, Value::number(0, 2));
    PPSUM(aGet, l);
  }
  return true;
}

bool KPJBEIR1(const Value& aGet) {
  const Value field = activeEntry();
  const Value title = at(aGet, 3);
  if (blank(title)) return true;
  const bool changed = field.isObject() && field.asObject()->getMember("changed").logicalOr(false);
  const std::vector<Value> rec = titleRecord(title);
  const int fields = static_cast<int>(rec.size());
  auto fieldOf = [&](int n) { return n >= 1 && n <= fields ? rec[static_cast<size_t>(n) - 1] : Value(); };
  if (blank(at(aGet, 5)) || changed) put(aGet, 5, Value(rt::padr(text(fieldOf(2)), 35)));
  if (fields > 2 && (blank(at(aGet, 4)) || changed)) put(aGet, 4, blank(fieldOf(3)) ? Value(std::string(9, ' ')) : fieldOf(3));
  const bool jobs = util::varValue("lMunkaszam").logicalOr(false);
  if (fields > 3 && (blank(at(aGet, 7)) || changed) && (jobs || PMASODKELL(trimmed(at(aGet, 4)))))
    put(aGet, 7, fieldOf(4));
  return true;
}

bool PMASODL(const Value& aGet, int accountPos, bool codingLayout) {
  const int second = accountPos + (codingLayout ? 3 : 1);
  if (util::varValue("lMunkaszam").logicalOr(false)) return true;
  if (util::varValue("lKett").logicalOr(false)) {
    const bool needed = PMASODKELL(trimmed(at(aGet, accountPos)));
    if (!needed && !blank(at(aGet, second))) put(aGet, second, Value(std::string(9, ' ')));
    return needed;
  }
  return false;
}

bool FSZELL_P(const Value& aGet, bool lFokEllKell, int accountPos) {
  if (util::varValue("lMunkaszam").logicalOr(false))
    return util::callOrSay("FSZELL_M", {Value(lFokEllKell), Value(false)}, "A munkaszám főkönyvi számának ellenőrzése")
        .logicalOr(false);
  const Value ok =
      util::callOrSay("FSZELL", {Value(lFokEllKell), Value(false)}, "A főkönyvi szám ellenőrzése");
  return ok.logicalOr(false) && OTOSE(aGet, Value(accountPos), Value(), Value(lFokEllKell));
}

bool OTOSE(const Value& aGet, const Value& account, const Value& secondary, const Value& checkFlag) {
  std::string acc;
  if (account.isNumeric()) {
    const Value v = at(aGet, static_cast<int>(account.numberOr(0)));
    if (v.isString()) {
      acc = v.asString();
    } else if (table::WorkArea* w = table::workAreas().currentArea(); w && !w->eof()) {
      acc = text(w->fieldGet(static_cast<int>(account.numberOr(0))));
    }
  } else {
    acc = text(account);
  }
  acc = std::string(rt::alltrim(acc));
  std::string second = text(secondary);
  const Value field = activeEntry();
  if (field.isObject() && !secondary.isString()) second = text(field.asObject()->callMethod("GetData", {}));
  second = std::string(rt::alltrim(second));
  if (checkFlag.isLogical() && !checkFlag.logicalOr(true) && second.empty()) return true;
  std::string msg = "A másodlagos főkönyvi szám mező";
  const char cls = acc.empty() ? ' ' : acc[0];
  if (cls >= '5' && cls <= '8') {
    const Value kk = util::callIfExists("VAN_KK", {Value(acc)});
    if (!kk.isArray() || kk.asArray()->size() == 0) return true;
    if (second.empty()) {
      msg += " nem lehet üres !";
    } else if (cls >= '6') {
      if (!(second[0] == '5' || (cls == '8' && second[0] == '6'))) msg += "ben csak költségnem (5-ös) állhat !";
    } else if (!(second[0] == '6' || second[0] == '7')) {
      msg += "ben csak 6-os, 7-es állhat !";
    }
  } else if (!second.empty()) {
    msg += " csak üres lehet !";
  }
  if (rt::utf8Length(msg) > 32) {
    say(msg);
    return false;
  }
  return true;
}

// ---- the rounding item ---------------------------------------------------------------------

Value KERJCKERES(const std::string& kind, double difference) {
  const Value len = util::varValue("nFokszLen");
  const size_t accLen = len.isNumeric() ? static_cast<size_t>(std::max(0.0, len.numberOr(9))) : 9;
  auto title = [&](const Value& code, const Value& acc, const Value& name) {
    return Value::array({code, acc, name});
  };
  const Value def = title(Value("000"), Value(std::string(accLen, ' ')), Value("Kerekítési különbözet"));
  std::optional<std::vector<Value>> kept = keptForRun(gRoundingTitles);
  if (!kept) {
    std::vector<Value> list;
    ItemTableVisit visit("kpjc", 1);
    if (table::WorkArea* w = visit.w()) {
      for (w->goTop(); !w->eof(); w->skip(1)) {
        if (w->deleted()) continue;
        const std::string name = text(w->fieldGet(2));
        const std::string up = rt::upper(name);
        if (!beginsWith(up, "KEREK")) continue;
        const std::string sixth(rt::utf8Mid(name, 5, 1)), seventh(rt::utf8Mid(name, 6, 1));
        if (std::string_view("iíIÍ").find(sixth) == std::string_view::npos || sixth.empty()) continue;
        if (seventh != "t" && seventh != "T") continue;
        list.push_back(title(w->fieldGet(1), w->fieldCount() > 2 ? w->fieldGet(3) : elem(def, 2), w->fieldGet(2)));
      }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Value& a, const Value& b) { return text(elem(a, 2)) < text(elem(b, 2)); });
    if (list.empty()) list.push_back(def);
    kept = keepForRun(gRoundingTitles, std::move(list));
  }
  const auto& list = *kept;
  if (list.size() == 1) return list[0];
  const int sign = rt::money::compare(difference, 0);
  const bool first = kind == "B" ? sign > 0 : sign < 0;
  return first ? list[0] : list[1];
}

void PBKEREKIT(const Value& aGet, bool& lVoltKerek, const ItemLayout& l) {
  int freeRow = 0;
  for (int k = 1; k <= l.rows && !freeRow; ++k) {
    const int b = l.rowStart(k);
    if (blank(at(aGet, b)) && rt::money::compare(at(aGet, b + 4).numberOr(0), 0) == 0) freeRow = k;
  }
  const double s = PTETOSSZ(aGet, l);
  const Value rounded = util::callOrSay("KEREKIT5", {Value::number(s, 2)}, "A kerekítés 5 és 10 Ft-ra");
  if (!rounded.isNumeric()) return;
  const double k = rounded.numberOr(s);
  if (rt::money::same(k, s) || !freeRow) return;
  const double diff = rt::money::sub(k, s);
  const Value t = KERJCKERES(text(at(aGet, kKind)), diff);
  const int b = l.rowStart(freeRow);
  const size_t width = std::max<size_t>(rt::utf8Length(text(at(aGet, b + 3))), 1);
  put(aGet, b, elem(t, 1));
  put(aGet, b + 1, elem(t, 2));
  put(aGet, b + 3, Value(rt::padr(text(elem(t, 3)), width)));
  put(aGet, b + 4, Value::number(diff, 2));
  lVoltKerek = true;
  put(aGet, l.totalElem(), Value::number(k, 2));
}

void POST_F7() {
  const Value field = activeEntry();
  util::callIfExists("POSTAPPEVENT", {Value(1048580), Value(65654), Value(), field});
}

namespace items_detail {
void resetCaches() {
  std::lock_guard lock(gRunMutex);
  gNegatives.reset();
  gDirection.reset();
  gNonDigit.reset();
  gRoundingTitles.reset();
}
}  // namespace items_detail

}  // namespace vab::finance::cash
