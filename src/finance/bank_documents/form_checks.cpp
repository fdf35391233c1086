// The partner, account and state checks of the bank document form: the partner check with the
// partner's account number and ledger account, the rate pre-fill of the currency rows, the
// refusals of a posted document or a closed statement, the reopening of a statement, a test on
// a field list, the PgDn acceptance of the statement mode and the look-up of an own account.
#include <cmath>

#include "db/access/access.h"
#include "finance/bank_documents/bank_window.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/currency_arith.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/code_check.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }

using vab::say;

// Puts the current work area back when it goes out of scope.
struct KeepArea {
  KeepArea() : area(table::workAreas().current()) {}
  ~KeepArea() { table::workAreas().select(area); }
  int area;
};

std::string changeWord(int mode) { return mode == 2 ? "módosítható" : "törölhető"; }

}  // namespace

bool PARTELL(int mode, bool emptyAllowed) {
  KeepArea keep;
  const Value active = entry::XGETACTIVE();
  const bool changed = active.isObject() && form::objMember(active, "Changed").logicalOr(false);
  if (active.isObject() && !changed && !rt::isEmpty(form::callObj(active, "GetData"))) return true;
  const Value partner = pub("partner");
  const Value picker(rt::CodeBlock::fromFunction(
      [](rt::Args) { return util::callIfExists("VEVOEDIT", {rt::publics::get("partner"), Value(2)}); },
      "{||VevoEdit(partner,2)}"));
  std::vector<Value> args{partner, picker, Value(emptyAllowed), Value(true)};
  const bool ok = entry::KODELL(rt::Args(std::span<Value>(args)));
  if (!ok || !TableDesc::isDescriptor(partner)) return ok;
  auto& ws = table::workAreas();
  table::WorkArea* p = ws.area(ws.areaOf(TableDesc(partner).alias()));
  const int kindPos = formPos(kTipus), partnerPos = formPos(kParner);
  const int accountPos = formPos(kPcsekk), ledgerPos = formPos(kFok);
  const int csekk = p ? p->fieldPos("PCSEKK") : 0;
  const bool receipt = kindPos && formValue(kindPos).stringOr("").starts_with("+");
  const int ledger = p ? p->fieldPos(receipt ? "PVEVOF" : "PSZALLF") : 0;
  if (mode == 1 && !emptyAllowed && partnerPos) {
    if (changed && accountPos) entry::GETSET(Value(accountPos), Value());
    if (csekk && accountPos) {
      const Value number = lookup::KODKIF(partner, formValue(partnerPos), Value(csekk), Value(false));
      if (!rt::isEmpty(number)) formSet(accountPos, number, false);
    }
    if (ledger && ledgerPos && rt::isEmpty(formValue(ledgerPos))) {
      const Value account = lookup::KODKIF(partner, formValue(partnerPos), Value(ledger), Value(false));
      if (!rt::isEmpty(account)) formSet(ledgerPos, account, false);
    }
  }
  return ok;
}

bool BSZSET(int currencyPos, int ratePos) {
  const int kindPos = formPos(kTipus), own = formPos(kCsekk);
  const bool receipt = kindPos && formValue(kindPos).stringOr("").starts_with("+");
  if (!rt::isEmpty(formValue(ratePos))) return true;
  const Value sbank = pub("sbank");
  std::string source;
  if (TableDesc::isDescriptor(sbank) && own)
    source = rt::padr(lookup::KODKIF(sbank, formValue(own), Value(2), Value(false)).stringOr(""), 5).substr(0, 5);
  const std::string firm = rt::upper(FELHNEV());
  if (firm.starts_with("VOGAP S") || firm.starts_with("FEMUS")) source = "MNB  ";
  if (rt::isEmpty(formValue(currencyPos)) && TableDesc::isDescriptor(sbank) && own)
    formSet(currencyPos, lookup::KODKIF(sbank, formValue(own), Value(5), Value(false)));
  Value date = formValue(formPos(kTelj));
  const int statement = formPos(kKivonat);
  if (rt::isEmpty(date) && statement && !rt::isEmpty(formValue(statement)) && TableDesc::isDescriptor(pub("kivonat")))
    date = lookup::KODKIF(pub("kivonat"), formValue(statement), Value(3), Value(false));
  if (!rt::alltrim(source).empty() && rt::isEmpty(formValue(ratePos)))
    util::callIfExists("DEVARFSET", {Value(ratePos), formValue(currencyPos), date, Value(receipt), Value(source)});
  return true;
}

bool BBFELADELL(int mode) {
  table::WorkArea* b = nullptr;
  if (const Value d = pub("bankbiz"); TableDesc::isDescriptor(d)) {
    auto& ws = table::workAreas();
    b = ws.area(ws.areaOf(TableDesc(d).alias()));
  }
  const BankFields map = b ? fieldsOf(*b) : BankFields{};
  const bool ok = !b || !map.has(kFeladJel) || rt::isEmpty(map.get(*b, kFeladJel));
  if (!ok) say("Feladott bizonylat már nem " + changeWord(mode));
  return ok;
}

void BBNEMVALT(int mode) {
  say("A bizonylat már lezárt bankkivonaton szerepel !|Csak a kivonat feloldása után " + changeWord(mode) + " !", {.window = util::callIfExists("MESSAGW")});
}

void KIVNEMZART(const Value& statement) {
  KeepArea keep;
  const Value kivonat = pub("kivonat");
  if (!TableDesc::isDescriptor(kivonat) || !DBSELECT(kivonat, Value(false), Value(1))) return;
  table::WorkArea* k = table::workAreas().currentArea();
  if (!k || !k->seek(statement, false)) return;
  if (!DB_IO(kivonat, DBIO_RLOCK)) return;
  if (k->fieldCount() >= 8) k->fieldPut(8, Value(false));
  DB_IO(kivonat, DBIO_COMMIT);
  DB_IO(kivonat, DBIO_UNLOCK);
}

void JOVAHIBA() { say("Csak jóváírással rendelhető össze !", {.window = util::callIfExists("MESSAGW")}); }

bool BTDATNINCS(const Value& specs) {
  if (!specs.isArray()) return true;
  for (const Value& s : specs.asArray()->items) {
    const Value p = elem(s, 1);
    if (p.isNumeric() && static_cast<int>(p.asNumber()) == kTelj) return false;
  }
  return true;
}

int KBPGDN() { return 3; }

bool VANSCSEKK(const Value& account) {
  const Value sbank = pub("sbank");
  if (!TableDesc::isDescriptor(sbank)) return false;
  Value save;
  if (!DBSET(sbank, save, Value(1))) return false;
  table::WorkArea* s = table::workAreas().currentArea();
  bool found = false;
  if (s) {
    const std::string wanted = account.stringOr("");
    for (s->goTop(); !s->eof(); s->skip(1)) {
      if (s->fieldGet(1).stringOr("") == wanted) {
        found = !s->deleted();
        break;
      }
    }
  }
  const int area = table::workAreas().current();
  DBREST(save);
  DB_IO(Value(area), DBIO_CLOSE);
  return found;
}

VAB_REGISTER(bank_form_checks) {
  rt::registerFunction("PARTELL", [](rt::Args a) {
    return Value(PARTELL(static_cast<int>(a[1].numberOr(1)), !rt::isEmpty(a[2])));
  }, 0, 2);
  rt::registerFunction("BSZSET", [](rt::Args a) {
    return Value(BSZSET(static_cast<int>(a[1].numberOr(23)), static_cast<int>(a[2].numberOr(25))));
  }, 2, 2);
  rt::registerFunction("BBFELADELL", [](rt::Args a) { return Value(BBFELADELL(static_cast<int>(a[1].numberOr(2)))); }, 0, 1);
  rt::registerFunction("BBNEMVALT", [](rt::Args a) { return BBNEMVALT(static_cast<int>(a[1].numberOr(2))), Value(); }, 0, 1);
  rt::registerFunction("KIVNEMZART", [](rt::Args a) { return KIVNEMZART(a[1]), Value(); }, 1, 1);
  rt::registerFunction("JOVAHIBA", [](rt::Args) { return JOVAHIBA(), Value(); }, 0, 0);
  rt::registerFunction("BTDATNINCS", [](rt::Args a) { return Value(BTDATNINCS(a[1])); }, 0, 1);
  rt::registerFunction("KBPGDN", [](rt::Args) { return Value(KBPGDN()); }, 0, 0);
  rt::registerFunction("VANSCSEKK", [](rt::Args a) { return Value(VANSCSEKK(a[1])); }, 1, 1);
}

}  // namespace vab::finance::bank
