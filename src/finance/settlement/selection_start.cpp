// The doors of the invoice selections from the menu (PONOZO, BANKBIZKSB, BANKBIZBSB), each with
// work tables of its own that go on every way out, and the tests whether an invoice is linked to
// a cash voucher or a bank document of a given date.
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/settlement/selection.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Args;
using rt::Value;

namespace {

Value states() { return Value::array({Value(0), Value(2), Value(3), Value(5)}); }

// The work tables of the selections started from here, erased however the door is left.
class SelectionTables {
 public:
  explicit SelectionTables(const char* letter) : letter_(letter) {
    for (const char* n : {"nWorks", "cIds", "nWorksJ", "cIdsJ", "nWorkb", "cIdb", "nWorkbJ", "cIdbJ"}) scope_.declare(n);
  }
  ~SelectionTables() {
    try {
      util::callIfExists("SELWDEL", {Value(letter_)});
    } catch (...) {
    }
  }
  SelectionTables(const SelectionTables&) = delete;
  SelectionTables& operator=(const SelectionTables&) = delete;

 private:
  rt::PrivateScope scope_;
  const char* letter_;
};

struct BoxEntry {
  const char* caption;
  const char* help;
  const char* kind;
  bool credit;
};

void bankDoor(bool sales, const BoxEntry (&entries)[2]) {
  SelectionTables tables(sales ? "K" : "B");
  for (;;) {
    const Value items = Value::array({Value(entries[0].caption), Value(entries[1].caption)});
    const Value helps = Value::array({Value(entries[0].help), Value(entries[1].help)});
    const Value box = Value::array({Value(6), Value(20), Value(16), Value(57), Value(), Value(true), Value(9), Value(1)});
    const Value chosen = util::callOrSay("BOXMENU", {items, helps, Value("Pénzmozgás iránya"), Value(1), box}, "A választó ablak");
    util::callIfExists("ABLAKZAR");
    const int c = static_cast<int>(chosen.numberOr(0));
    if (c != 1 && c != 2) break;
    const BoxEntry& e = entries[c - 1];
    if (sales)
      SZLASEL(states(), Value(e.kind), Value(), Value(), Value(e.credit));
    else
      BSZLASEL(states(), Value(e.kind), Value(), Value(), Value(e.credit));
  }
}

// The invoice number of a link equals the given one exactly (numbers as numbers, texts trimmed).
bool sameInvoice(const Value& stored, const Value& wanted) {
  if (stored.isNumeric() || wanted.isNumeric()) return stored.numberOr(-1) == wanted.numberOr(-2);
  return rt::alltrim(stored.stringOr("")) == rt::alltrim(wanted.stringOr(""));
}

// The links of the invoice in the link table, walked from its first; `each` ends the walk with true.
void eachLink(const char* linkVar, const Value& invoice, const std::function<bool(table::WorkArea&)>& each) {
  const Value links = rt::publics::get(linkVar);
  if (!TableDesc::isDescriptor(links)) return;
  Value save;
  if (!DBSET(links, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  if (w) {
    Value key = invoice;
    if (invoice.isString()) key = Value(std::string(rt::rtrim(invoice.asString())));
    const std::string wanted(rt::alltrim(invoice.stringOr("")));
    auto inRange = [&](const Value& v) {
      return v.isNumeric() ? v.asNumber() == invoice.numberOr(-1) : std::string(rt::alltrim(v.stringOr(""))).starts_with(wanted);
    };
    if (w->seek(key, false))
      for (; !w->eof() && inRange(w->fieldGet(1)); w->skip(1)) {
        if (w->deleted() || !sameInvoice(w->fieldGet(1), invoice)) continue;
        if (each(*w)) break;
      }
  }
  DBREST(save);
}

bool sameDate(const Value& a, const Value& b) {
  return a.isDate() && b.isDate() && !a.asDate().empty() && a.asDate() == b.asDate();
}

}  // namespace

void PONOZO(const Value& dir, const Value& type, const Value& credit, const Value& fourth) {
  const bool sales = dir.stringOr("") == "+";
  SelectionTables tables(sales ? "K" : "B");
  const Value tip = type.isString() && !type.asString().empty() ? type : Value("B");
  const Value jova(credit.logicalOr(false));
  if (sales)
    SZLASEL(states(), Value(), Value(false), Value(true), jova, tip);
  else
    BSZLASEL(states(), Value(), Value(false), Value(true), jova, tip, fourth);
}

void BANKBIZKSB() {
  static const BoxEntry entries[2] = {
      {"Értékesítési számlához kapcsolódik", "Értékesítési számla kiegyenlítése (bevétel)", "+NBM", false},
      {"Jóváíró számlához kapcsolódik", "Jóváírás/sztornó számla kiegyenlítése (kiadás)", "-NBM", true}};
  bankDoor(true, entries);
}

void BANKBIZBSB() {
  static const BoxEntry entries[2] = {
      {"Szállítói számlához kapcsolódik", "Szállítói számla kiegyenlítése (kiadás)", "-NBM", false},
      {"Szállítói jóváíráshoz kapcsolódik", "Szállítói jóváíró számla kiegyenlítése (bevétel)", "+NBM", true}};
  bankDoor(false, entries);
}

Value VANPBIZ(const Value& invoice, const Value& date, const Value& supplier) {
  Value found;
  const Value vouchers = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(vouchers)) return {};
  eachLink(rt::isEmpty(supplier) ? "kszamban" : "bszamban", invoice, [&](table::WorkArea& w) {
    const Value voucher = w.fieldGet(4);
    if (rt::isEmpty(voucher)) return false;
    const int area = w.number();
    const Value d = lookup::KODKIF(vouchers, voucher, Value(3), Value(false));
    table::workAreas().select(area);
    if (!sameDate(d, date)) return false;
    found = voucher;
    return true;
  });
  return found;
}

Value VANBSBBIZ(const Value& invoice, const Value& date, Value* statement) {
  Value found(0);
  const Value bank = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(bank)) return found;
  eachLink("bszamban", invoice, [&](table::WorkArea& w) {
    const Value serial = w.fieldGet(2);
    if (rt::isEmpty(serial)) return false;
    const int area = w.number();
    const Value d = lookup::KODKIF(bank, serial, Value(16), Value(false));
    const Value st = lookup::KODKIF(bank, serial, Value(2), Value(false));
    table::workAreas().select(area);
    if (!sameDate(d, date)) return false;
    found = serial;
    if (statement) *statement = st;
    return true;
  });
  return found;
}

VAB_REGISTER(settle_selection_start) {
  rt::registerEntryPoint("PONOZO", [](Args a) { return PONOZO(a[1], a[2], a[3], a[4]), Value(); }, 0, 4);
  rt::registerEntryPoint("BANKBIZKSB", [](Args) { return BANKBIZKSB(), Value(); }, 0, 0);
  rt::registerEntryPoint("BANKBIZBSB", [](Args) { return BANKBIZBSB(), Value(); }, 0, 0);
  rt::registerFunction("VANPBIZ", [](Args a) { return VANPBIZ(a[1], a[2], a[3]); }, 1, 3);
  rt::registerFunction("VANBSBBIZ", [](Args a) {
    Value* st = a.count() >= 3 ? &a.ref(3) : nullptr;
    return VANBSBBIZ(a[1], a[2], st);
  }, 1, 3);
}

}  // namespace vab::finance::settle
