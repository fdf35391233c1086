#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/bank_documents/document_save.h"
#include "finance/bank_documents/matching.h"
#include "finance/bank_posting/cost_lines.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/money.h"
#include "finance/tables/switches.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::num;
using reads::text;
using util::callIfExists;
using namespace save_detail;

namespace {

bool yes(const Value& v) {
  if (v.isLogical()) return v.asLogical();
  const std::string a = rt::upper(v.stringOr(""));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}

void closedStatementSays(int mode) {
  if (rt::functionExists("BBNEMVALT")) {
    callIfExists("BBNEMVALT", {Value(mode)});
    return;
  }
  say(std::string("A bizonylat már lezárt bankkivonaton szerepel !|Csak a kivonat feloldása után ") +
      (mode == 3 ? "törölhető" : "módosítható") + " !");
}

// The fields of a currency document that the statement takes over from the form.
std::vector<int> currencyPositions(const Value& values) {
  std::vector<int> p = {23, 24, 25, 26};
  if (rt::publics::get("lBbMasDev").logicalOr(false)) {
    p.push_back(30);
    p.push_back(31);
  }
  if (!rt::isEmpty(at(values, 11))) p.push_back(11);
  return p;
}

}  // namespace

void prepareForStatement(DocumentInput& in) {
  setAt(in.values, 2, Value::number(in.statement));
  std::string dir = "+";
  const std::vector<Value> inv = linkedEitherSide(at(in.values, 1), dir);
  in.side = dir == "+" ? "K" : "B";
  if (inv.empty()) return;
  std::string list;
  for (const Value& v : inv) list += std::string(rt::alltrim(DATATOSTR(v))) + ";";
  list.pop_back();
  const Value word = callIfExists("SZLASZOV", {Value(in.side), Value(in.side == "K")});
  const std::string suffix = word.isString() ? word.asString() : " " + in.side + (in.side == "K" ? "J" : "S") + " telj.";
  const std::string remark = text(at(in.values, 14));
  // Cut to the remark's 40 characters (a character may take more than one byte).
  constexpr size_t width = 40;
  std::string s = list + suffix + " " + std::string(rt::alltrim(remark));
  size_t chars = 0, cut = 0;
  for (; cut < s.size(); ++cut) {
    if ((static_cast<unsigned char>(s[cut]) & 0xC0) != 0x80 && ++chars > width) break;
  }
  s.resize(cut);
  setAt(in.values, 14, Value(rt::padr(s, width)));
}

// The storing after an accepted form and the taking in are one write here: the record gets the
// statement, its date and the form's amount and currency fields first, then the account's stock
// is made again from it and its generated lines once.
bool takeIntoStatement(DocumentInput& in) {
  finishStoppedSaves();
  table::WorkArea* w = documentArea(in);
  if (!w) return false;
  const uint32_t rec = in.record;
  const Value serial = w->fieldGet(fieldOf(*w, 1));
  const std::string dir = text(at(in.values, 3)).substr(0, 1);
  bool partial = false;
  // Left with Enter: the partial-payment list until its total changes or it is left.
  for (int code = in.formResult; code == 13;) {
    const double old = num(at(in.values, 15));
    const Value got = util::callOrSay("RESZFIZF", {serial, Value(dir), at(in.values, 15)}, "A részfizetések listája (RESZFIZF)");
    if (!got.isNumeric()) break;  // left with Esc (or not there): the amount stays
    setAt(in.values, 15, got);
    if (got.asNumber() != old) {
      partial = true;
      break;
    }
  }
  if (in.formResult != 3 && !partial) return false;
  if (!(w = currentOrOpened(rt::publics::get("bankbiz"), 1))) return false;
  w->goTo(rec);
  Value after = Value::array(std::vector<Value>(static_cast<size_t>(w->fieldCount())));
  auto put = [&](int pos, const Value& v) {
    if (const int f = fieldOf(*w, pos); f > 0) setAt(after, f, v);
  };
  put(15, at(in.values, 15));
  put(2, at(in.values, 2));
  const Value day = statementField(num(at(in.values, 2)), 3);
  if (!day.isNil()) put(5, day);
  const std::string cur = accountCurrency(at(in.values, 12));
  const bool currency = !rt::isEmpty(at(in.values, 23)) || !cur.empty();
  if (currency)
    for (int p : currencyPositions(in.values)) put(p, at(in.values, p));
  put(14, at(in.values, 14));
  std::string d = "+";
  std::vector<Value> inv = linkedEitherSide(serial, d);
  if (!changeRecord(rec, serial, 'M', after, d, Value::array(std::move(inv)), Value())) return false;
  if (!(w = currentOrOpened(rt::publics::get("bankbiz"), 1))) return true;
  w->goTo(rec);
  const int keszl = keptStockField(*w);
  const bool shortForm = [&] {
    const std::string k(rt::rtrim(text(at(in.values, 3))));
    return k.size() >= 3 && k.substr(k.size() - 3) == "NBM";
  }();
  if (currency && !shortForm) {
    if (!cur.empty() && keszl > 0) restock(at(in.values, 12), 5, keszl);
    if ((w = currentOrOpened(rt::publics::get("bankbiz"), 1))) w->goTo(rec);
  }
  BANKKTGGEN(in.side, "BBBNKKTG.TXT", keszl, 5, in.values);
  return true;
}

bool deleteDocument(DocumentInput& in) {
  finishStoppedSaves();
  table::WorkArea* w = documentArea(in);
  if (!w) return false;
  const uint32_t rec = in.record;
  const double statement = num(w->fieldGet(fieldOf(*w, 2)));
  if (statement > 0 && statementClosed(statement)) {
    closedStatementSays(3);
    return false;
  }
  const Value serial = w->fieldGet(fieldOf(*w, 1));
  std::string dir = text(w->fieldGet(fieldOf(*w, 3))).substr(0, 1);
  const std::vector<Value> inv = linkedEitherSide(serial, dir);
  // Links to remove need the settlement routines: refused before anything is deleted.
  if (!inv.empty())
    for (const char* name : {"KAPOCS", "SZKESZALL"})
      if (!rt::functionExists(name)) {
        util::callOrSay(name, {}, std::string("A számlák összerendelése (") + name + ")");
        return false;
      }
  if (in.askDelete && !yes(callIfExists("MMG", {Value(1)}))) return false;
  const bool held = w->isLocked(rec);
  if (!held && !w->dbrlock(rec)) {
    say("A bankbizonylatot más munkahelyen használják, most nem törölhető !");
    return false;
  }
  Value after = Value::array(std::vector<Value>(static_cast<size_t>(w->fieldCount())));
  const int markPos = markField(*w);
  if (markPos > 0 && !rt::isEmpty(w->fieldGet(markPos))) setAt(after, markPos, Value("T"));
  const Value invoices = Value::array(inv);
  if (!inv.empty() && dir == "+") afterInvoiceLinks(invoices, Value::array(SZAMVISZLIST(serial, dir, 2, "B")), true);
  const std::string cur = accountCurrency(w->fieldGet(fieldOf(*w, 12)));
  const int keszl = stockField(*w);
  const Value stock = !cur.empty() && keszl > 0 ? Value::array({w->fieldGet(fieldOf(*w, 12)), Value(keszl)}) : Value();
  // The change trace names the record before it goes.
  const bool trace = TRACEKELL();
  Value key;
  if (trace) key = w->keyValue();
  const std::string alias = w->alias();
  const bool ok = changeRecord(rec, serial, 'D', after, dir, invoices, stock);
  if ((w = currentOrOpened(rt::publics::get("bankbiz"), 1))) {
    w->goTo(rec);
    if (!held) w->dbrunlock(rec);
  }
  if (!ok) return false;
  if (trace) GTRACE(Value::array({Value(alias), Value::number(rec), key, Value::array({Value(1), key, Value("")})}), Value("T"));
  if (statement > 0) callIfExists("KIVNEMZART", {Value::number(statement)});
  if (rt::varExists("lTor")) rt::assignVar("lTor", Value(true));
  return true;
}

}  // namespace vab::finance::bank
