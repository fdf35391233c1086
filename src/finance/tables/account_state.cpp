// Silent tests on ledger accounts used outside the entry fields: whether a coding is usable, the
// parts of a partner account, the secondary accounts an account needs, the partner's account
// fields, VAT accounts, the last closed journal period and the posted-document refusal.
#include <algorithm>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_common.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Value;
using namespace ledger_common;

namespace {

constexpr size_t kAccountLen = 9;

// The VAT accounts of the rate table, filled once a run under its lock.
struct VatAccounts {
  std::mutex m;
  bool filled = false;
  std::vector<std::string> list;
  size_t longest = 0;
};
VatAccounts& vat() {
  static VatAccounts v;
  return v;
}

bool startsWithAny(std::string_view s, std::string_view firsts) {
  return !s.empty() && firsts.find(s[0]) != std::string_view::npos;
}

// The shortest beginning of `t` (two characters or more) that is a ledger-card account of
// category 3; "" when none.
std::string partnerAccountPart(const std::string& t) {
  for (size_t i = 2; i <= t.size(); ++i) {
    const ChartRow r = chartRow("foksz", t.substr(0, i));
    if (r.found && r.category == 3 && r.ledgerCard) return t.substr(0, i);
  }
  return {};
}

// The table of a descriptor made current without a lock in `order`; `opened` tells whether this
// call opened it (so that the caller closes only what it opened).
table::WorkArea* selectTable(const Value& d, int order, bool& opened) {
  opened = false;
  if (!TableDesc::isDescriptor(d)) return nullptr;
  opened = table::workAreas().areaOf(TableDesc(d).alias()) == 0;
  if (!DBSELECT(d, Value(false), Value(order))) return nullptr;
  return table::workAreas().currentArea();
}

// The VAT accounts of the rate table (field 3, once each) and the longest of them trimmed.
std::pair<std::vector<std::string>, size_t> readVatAccounts() {
  std::pair<std::vector<std::string>, size_t> out{{}, 0};
  const Value d = desc("fado");
  CurrentAreaBack back;
  bool opened = false;
  table::WorkArea* w = selectTable(d, 1, opened);
  if (!w) return out;
  if (w->fieldCount() >= 3) {
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const std::string f = w->fieldGet(3).stringOr("");
      if (trim(f).empty() || std::find(out.first.begin(), out.first.end(), f) != out.first.end()) continue;
      out.first.push_back(f);
      out.second = std::max(out.second, trim(f).size());
    }
  }
  if (opened) DB_IO(d, DBIO_CLOSE);
  return out;
}

bool vatListed(const std::vector<std::string>& list, std::string_view search) {
  for (const std::string& e : list)
    if (e.compare(0, search.size(), search) == 0 && e.size() >= search.size()) return true;
  return false;
}

}  // namespace

namespace ledger_detail {
void resetVatAccounts() {
  std::lock_guard lock(vat().m);
  vat().filled = false;
  vat().list.clear();
  vat().longest = 0;
}
}  // namespace ledger_detail

std::string PVISZF(const std::string& account) {
  FOKHANDLE();
  const std::string t = trim(account);
  const std::string part = partnerAccountPart(t);
  return rt::padr(part.empty() ? t : part, kAccountLen);
}

double PVISZ(const std::string& account, std::string* ledgerPart) {
  FOKHANDLE();
  const std::string t = trim(account);
  const std::string part = partnerAccountPart(t);
  if (part.empty()) {
    if (ledgerPart && t.size() >= 2) *ledgerPart = t;
    return 0;
  }
  if (ledgerPart) *ledgerPart = part;
  return rt::val(t.substr(part.size())).value;
}

bool FOLYBONT(const std::string& account) { return chartRow("foksz", trim(account)).category == 3; }

std::vector<std::string> VAN_KK(const std::string& account) {
  std::vector<std::string> out;
  const Value d = desc("khkn");
  CurrentAreaBack back;
  bool opened = false;
  table::WorkArea* w = selectTable(d, 1, opened);
  if (!w || w->fieldCount() < 2) return out;
  const std::string t = trim(account);
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const std::string first = trim(w->fieldGet(1).stringOr(""));
    if (t.compare(0, first.size(), first) == 0 && t.size() >= first.size() && !w->deleted())
      out.push_back(w->fieldGet(2).stringOr(""));
  }
  return out;
}

bool FOKSZJO(const std::string& account, const std::string& secondary, const Value& partnerAllowed) {
  if (trim(account).empty()) return false;
  const bool p = partnerAllowed.logicalOr(false);
  bool r = LEVELELL1(p ? PVISZF(account) : account);
  if (!r || !rt::publics::get("lKett").logicalOr(false)) return r;
  const std::string a = trim(account), s = trim(secondary);
  if (startsWithAny(a, "5678")) {
    if (VAN_KK(account).empty()) return r;
    if (s.empty()) return false;
    switch (a[0]) {
      case '8': return startsWithAny(s, "567");
      case '6':
      case '7': return startsWithAny(s, "5");
      default: return startsWithAny(s, "678");
    }
  }
  return s.empty();
}

int PARTFOK(bool customer) {
  const Value d = desc("partner");
  Value save;
  if (!TableDesc::isDescriptor(d) || !DBSET(d, save, Value(1))) return 0;
  int pos = 0;
  if (table::WorkArea* w = table::workAreas().currentArea()) pos = w->fieldPos(customer ? "PVEVOF" : "PSZALLF");
  DBREST(save);
  return pos;
}

bool AFAFOKSZ(const std::string& account) {
  if (trim(account).empty()) return false;
  // Filled by the first caller; the table is read outside the lock (a function thread may yield
  // while a table opens) and the first list stored stands for the run.
  std::vector<std::string> list;
  size_t longest = 0;
  {
    std::unique_lock lock(vat().m);
    if (!vat().filled) {
      lock.unlock();
      auto read = readVatAccounts();
      lock.lock();
      if (!vat().filled) {
        vat().list = std::move(read.first);
        vat().longest = read.second;
        vat().filled = true;
      }
    }
    list = vat().list;
    longest = vat().longest;
  }
  const std::string_view a = account;
  const auto L = static_cast<int64_t>(longest);
  bool found = vatListed(list, a) || vatListed(list, rt::left(a, L - 1)) || vatListed(list, rt::left(a, L - 2));
  if (!found && a.size() > 3) found = vatListed(list, rt::left(a, L - 3));
  return found && (beginsWith(a, "466") || beginsWith(a, "467"));
}

Value UTZARDAT() {
  rt::Date last = rt::Date::fromYmd(1997, 1, 1);
  const Value d = desc("naplo");
  if (!TableDesc::isDescriptor(d)) return Value(last);
  DeletedHidden hidden;
  const bool opened = table::workAreas().areaOf(TableDesc(d).alias()) == 0;
  Value save;
  if (DBSET(d, save, Value(1))) {
    if (table::WorkArea* w = table::workAreas().currentArea(); w && w->fieldCount() >= 4) {
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const std::string state = w->fieldGet(4).stringOr("");
        if (!state.empty() && std::string_view("FK").find(state) != std::string_view::npos && w->fieldGet(2).isDate())
          last = w->fieldGet(2).asDate();
      }
    }
    DBREST(save);
  }
  if (opened && table::workAreas().areaOf(TableDesc(d).alias()) > 0) DB_IO(d, DBIO_CLOSE);
  return Value(last);
}

bool VOLTFELAD(const Value& pos) {
  if (!pos.isNumeric() || pos.asNumber() < 1) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  const int n = static_cast<int>(pos.asInt());
  if (!w || n > w->fieldCount()) return false;
  return !rt::isEmpty(w->fieldGet(n));
}

void PFELADVOLT() { box("A bizonylat főkönyvi feladása már megtörtént,|nem javítható !"); }

VAB_REGISTER(finance_account_state) {
  using rt::Args;
  const auto text = [](const Value& v) { return v.stringOr(""); };
  rt::registerFunction("FOKSZJO", [text](Args a) { return Value(FOKSZJO(text(a[1]), text(a[2]), a[3])); }, 0, 3);
  rt::registerFunction("PVISZF", [text](Args a) { return Value(PVISZF(text(a[1]))); }, 0, 1);
  rt::registerFunction("PVISZ", [text](Args a) {
    std::string part;
    const bool given = a.count() >= 2;
    if (given) part = a[2].stringOr("");
    const double n = PVISZ(text(a[1]), &part);
    if (given) a.ref(2) = Value(part);
    return Value(n, 0);
  }, 0, 2);
  rt::registerFunction("FOLYBONT", [text](Args a) { return Value(FOLYBONT(text(a[1]))); }, 0, 1);
  rt::registerFunction("VAN_KK", [text](Args a) {
    std::vector<Value> out;
    for (std::string& s : VAN_KK(text(a[1]))) out.emplace_back(std::move(s));
    return Value::array(std::move(out));
  }, 0, 1);
  rt::registerFunction("PARTFOK", [](Args a) { return Value(PARTFOK(a[1].logicalOr(false))); }, 0, 1);
  rt::registerFunction("AFAFOKSZ", [text](Args a) { return Value(AFAFOKSZ(text(a[1]))); }, 0, 1);
  rt::registerFunction("UTZARDAT", [](Args) { return UTZARDAT(); }, 0, 0);
  rt::registerFunction("VOLTFELAD", [](Args a) { return Value(VOLTFELAD(a[1])); }, 0, 1, true);
  rt::registerFunction("PFELADVOLT", [](Args) {
    PFELADVOLT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance
