#include "sales/conversions/credit_invoice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_common.h"
#include "sales/helpers/unit_posting.h"
#include "docstore/write_unit.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/due_date.h"
#include "sales/invoices/order_link.h"
#include "stock/posting/line_posting.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/advance_checks.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr const char* kKind = "SZAMLASTORNO";

using rt::at;
std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

// Header fields a credit never takes over from the credited invoice: its settlement, print
// count and ledger hand-over (installation fields; a name the table lacks is not met).
const char* const kNotCopied[] = {"PUTEL", "PUTELJDAT", "SZLAPLD", "SZFELAZON", "SZFELJEL", "SZKONYVST"};

// A credit of the invoice among the customer's undeleted invoices (the current table, from its
// current record).
bool alreadyCredited(const Value& number, const Value& customer) { return lookup::JOVAIRT(number, customer); }

// extra of a credit unit: {credited number, credited record, customer, order number, site}.
// Just before the header goes in, under the header table's lock: the credited invoice is still
// there and no other credit names it.
bool headerCheck(const docstore::WriteUnit& u) {
  table::WorkArea* w = table::workAreas().currentArea();
  const auto rec = static_cast<uint32_t>(at(u.extra, 2).numberOr(0));
  const uint32_t back = w->recNo();
  const int order = w->order();
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  w->goTo(rec);
  const bool ok = !w->eof() && !w->deleted() && trimmed(w->fieldGet(1)) == trimmed(at(u.extra, 1)) &&
                  !alreadyCredited(at(u.extra, 1), at(u.extra, 3));
  hide = hid;
  w->setOrder(order);
  w->goTo(back);
  return ok;
}

// After each line: its stock posting, as a credit note's (its quantity negative).
StoredLinePosting creditPosting(const docstore::WriteUnit& u) {
  StoredLinePosting how;
  how.orderNumber = at(u.extra, 4);
  how.warehouse = at(u.extra, 5);
  how.creditNote = true;
  return how;
}
StoredLinePosting creditPosting(const docstore::WriteUnit& u, int i) {
  StoredLinePosting how = creditPosting(u);
  how.unit = &u;
  how.line = i;
  return how;
}
void postLine(const docstore::WriteUnit& u, int i) { postStoredLine(u.number, creditPosting(u, i)); }
void repairLine(const docstore::WriteUnit& u, int i) { repairStoredLine(u.number, creditPosting(u, i)); }

// The site character of a document number: after the year, of two digits or of four.
std::string siteOf(const std::string& number) {
  const std::string n(rt::alltrim(number));
  return std::string(rt::utf8Mid(n, rt::utf8Length(n) >= 10 ? 4 : 2, 1));
}

Value columnOfField7(const Value& head) {
  const auto& parts = TableDesc(head).array().items;
  const Value titles = parts.size() > 1 ? parts[1] : Value();
  return at(titles, 7);
}

}  // namespace

std::string stornoNote(const Value& credited) {
  return "Sztornó számla (a " + trimmed(credited) + " sz. számla sztornója)";
}

void SZAMLASTORNO() {
  VAB_PROC("SZAMLASTORNO");
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* cur = areas.currentArea();
  if (!cur) return;
  // Credits that stopped runs left half-written are finished first: the refusal below sees them.
  docstore::writeUnitsFinish(kKind);
  areas.select(back);
  const uint32_t rec = cur->recNo();
  const auto goBack = [&] {
    areas.select(back);
    cur->goTo(rec);
  };

  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(cur->fieldCount()))));
  scope.declare("lJovair", Value(true));
  Value& dTeljDat = scope.declare("dTeljDat", Value(rt::Date()));
  Value& cVevoAdosz = scope.declare("cVevoAdosz", Value(""));

  const Value credited = cur->fieldGet(1);
  if (doc::startsWith(cur->fieldGet(7), kJovairJel)) {
    conv::say("Jóváíró számlát nem lehet jóváírni !");
    return;
  }
  if (cur->deleted()) {
    conv::say("Törölt számlát nem lehet jóváírni !");
    return;
  }
  if (alreadyCredited(credited, cur->fieldGet(5))) {
    conv::say("A számlát már jóváírta, nem lehet ismét jóváírni !");
    return;
  }
  auto& g = aGet.asArray()->items;
  for (int k = 1; k <= cur->fieldCount(); ++k) g[static_cast<size_t>(k - 1)] = cur->fieldGet(k);
  const Value partner = doc::descriptor("partner");
  const Value taxField = callIfExists("ADOSZPOS");
  cVevoAdosz = lookup::KODKIF(partner, g[5], taxField.isNumeric() ? taxField : Value(10), Value(false));
  areas.select(back);

  if (!conv::yes("Valóban jóváíró számlát kíván készíteni ?")) return;
  bool today = false;
  if (!rt::upper(rt::publics::get("FelhNev").stringOr("")).starts_with("TAMERU")) {
    const Value a = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A jóváíró számla dátuma a mai nap vagy a régi számla telj.napja legyen ?"),
                                                 Value("Mai/Régi"), Value("MR")});
    today = rt::upper(a.stringOr("")).starts_with("M");
  }
  std::vector<std::string> skipped(std::begin(kNotCopied), std::end(kNotCopied));
  bool openEditor = false;
  if (today) {
    skipped.push_back("DEVSZORZ");
    openEditor = !rt::isEmpty(g[19]);
  }

  // The next number only read, so that a question declined uses none up.
  areas.select(back);
  lookup::SZLASZGEN(Value(1), aGet, Value(1), Value(1), Value(rt::clock::today()));
  const std::string next = g[0].stringOr("");
  const std::string old = credited.stringOr("");
  if (siteOf(next) != siteOf(old) &&
      !conv::yes("A telephely nem egyezik az eredeti számlán szereplővel !|Jóváhagyja ?")) {
    goBack();
    return;
  }

  // The credited lines, every field, deleted ones left out.
  std::vector<std::vector<Value>> read;
  int vatPos = 0, copied = 0, lineFields = 0;
  const Value lineDesc = doc::descriptor("szlatet");
  DBSELECT(doc::descriptor("agtor"), Value(false), Value(1));
  if (DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* t = areas.currentArea();
    lineFields = t->fieldCount();
    vatPos = t->fieldPos("SZTAFA");
    copied = lineFields - (vatPos > 0 ? 2 : 1);
    for (bool f = t->seek(credited, false); f && !t->eof() && t->fieldGet(1).stringOr("") == old; t->skip()) {
      if (t->deleted()) continue;
      std::vector<Value> line;
      for (int k = 1; k <= lineFields; ++k) line.push_back(t->fieldGet(k));
      read.push_back(std::move(line));
    }
  }
  if (read.empty()) {
    goBack();
    conv::say("A számlának nincs tétele, jóváíró számla nem készült !");
    return;
  }

  // The number is drawn as the credit is stored.
  areas.select(back);
  g[0] = Value();
  if (today) g[1] = Value(rt::clock::today());
  g[2] = Value(rt::clock::today());
  g[3] = Value(FIZHATSZAM(g[1].isDate() ? g[1].asDate() : rt::Date(), g[9]));
  g[6] = Value(std::string(kJovairJel));
  g[12] = Value(rt::isEmpty(rt::publics::get("SMPBizKell")) && doc::startsWith(g[9], "KP") ? 6 : 2);
  dTeljDat = g[1];

  std::vector<Value> hv(g.size());
  for (size_t k = 0; k < g.size(); ++k) hv[k] = g[k];
  for (const std::string& name : skipped)
    if (const int p = cur->fieldPos(name); p > 0) hv[static_cast<size_t>(p - 1)] = Value();
  if (cur->fieldCount() >= 15 && cur->fieldDef(15).type == 'D') hv[14] = Value(rt::clock::today());
  const Value operatorCode = rt::publics::get("nRogz");
  if (cur->fieldCount() >= 14 && cur->fieldDef(14).type == 'N' && !rt::isEmpty(operatorCode)) hv[13] = operatorCode;
  if (cur->fieldCount() >= 17) hv[16] = Value(stornoNote(credited));

  // The lines: the quantity negated, the settlement price never negative, the VAT code of the
  // credit's date.
  const bool abroad = !rt::isEmpty(g[19]) && !partners::BELFOLDI(Value(4), g[5]);
  std::vector<Value> lines;
  for (auto& line : read) {
    std::vector<Value> lv(static_cast<size_t>(lineFields));
    for (int k = 3; k <= copied; ++k) lv[static_cast<size_t>(k - 1)] = line[static_cast<size_t>(k - 1)];
    if (copied >= 4) lv[3] = Value(-line[3].numberOr(0), 2);
    if (copied >= 8) lv[7] = Value(std::abs(line[7].numberOr(0)), 2);
    if (vatPos > 0) lv[static_cast<size_t>(vatPos - 1)] = today ? conv::lineVatCode(line[2], abroad) : line[static_cast<size_t>(vatPos - 1)];
    lines.push_back(Value::array(std::move(lv)));
  }

  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "szlafej";
  u.lineTable = "szlatet";
  u.numberDate = Value(rt::clock::today());
  u.header = Value::array(std::move(hv));
  u.lines = Value::array(std::move(lines));
  u.extra = Value::array({credited, Value(static_cast<long long>(rec)), g[4], g[21], g[22]});
  u.undoOnRefusal = true;
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  const Value number = u.number;
  g[0] = number;
  const std::string shown(rt::rtrim(number.stringOr("")));
  switch (outcome) {
    case docstore::WriteOutcome::Written: break;
    case docstore::WriteOutcome::NoNumber:
      goBack();
      return;
    case docstore::WriteOutcome::Refused:
      goBack();
      conv::say("A számlát már jóváírta, nem lehet ismét jóváírni !|A " + shown + " számú jóváíró számla nem készült el.");
      return;
    case docstore::WriteOutcome::Undone:
      goBack();
      conv::say("A " + shown + " számú jóváíró számla írása nem sikerült !|A megírt része törölve, a készlet nem változott.");
      return;
    case docstore::WriteOutcome::Left:
      goBack();
      conv::say("A " + shown + " számú jóváíró számla írása félbemaradt, a következő indításkor befejeződik !");
      return;
  }

  areas.select(back);
  if (openEditor) util::callOrSay("SZAMLAKARB", {number, Value(2)}, "A számla módosítása");
  areas.select(back);
  if (conv::yes("A számla nyomtatható ?", "Nyomtatás")) util::callOrSay("SZAMLANYOM", {number}, "A számla nyomtatása");
  goBack();
  const Value browse = callIfExists("GETKBROWS");
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

void SZAMLALST1() {
  VAB_PROC("SZAMLALST1");
  const Value head = doc::descriptor("szlafej");
  if (!TableDesc::isDescriptor(head)) return;
  auto& areas = table::workAreas();
  table::WorkArea* was = areas.currentArea();
  const int wasOrder = was ? was->order() : -1;
  DBSELECT(doc::descriptor("partner"), Value(false), Value(1));
  if (!DBSELECT(head, Value(false), Value(1))) return;

  const Value partner = doc::descriptor("partner");
  const auto partnerName = [&partner](int field) { return Value::array({partner, Value(field), Value(3)}); };
  const Value reference = Value::array({columnOfField7(head), block([] {
    table::WorkArea* a = current();
    const Value own = a ? a->fieldGet(7) : Value("");
    if (a && lookup::JOVAIRT(a->fieldGet(1), a->fieldGet(5)))
      return Value(rt::padr("! Jóváírt !", rt::utf8Length(own.stringOr(""))));
    return own;
  }, "{||IIF(JOVAIRT(FieldGet(1),FieldGet(5)),PadR(\"! Jóváírt !\",Len(FieldGet(7))),FieldGet(7))}"), Value("C")});
  const Value amount = at(rt::publics::get("SzlafFoSp"), 12);
  std::vector<Value> cols{Value(1), Value(23), Value(2), Value(3), partnerName(5), reference};
  if (!amount.isNil()) cols.push_back(amount);
  for (const Value& c : {Value(4), Value(10), partnerName(6), Value(13), Value(22), Value(17), Value(9)}) cols.push_back(c);
  const Value columns = Value::array(cols);

  const bool hun = util::languageIndex() == 1;
  const std::string title = hun ? "Számla mennyiségi jóvárás (sztornó)" : "Rechnung daten";
  const std::string help = WMG("K8") + (hun ? ",Enter:Jóváírás,F4:Megtekint" : ",Enter:Számla stornó");
  const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");

  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  const Value colours = block([] {
    table::WorkArea* a = current();
    return colourPair(a && a->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  const Value oldF4 = setKey(F4, block([] {
    return util::callOrSay("SZAMLAKARB", {fieldOfRow(1), Value(4), Value(), Value(false)}, "A számla megtekintése");
  }, "{||SZAMLAKARB(FieldGet(1),4,,.F.)}"));
  const Value enter = block([] { SZAMLASTORNO(); return Value(); }, "{||SZAMLASTORNO()}");
  const Value win = Value::array({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value edits = callIfExists("MFILL", {columns});
  util::callOrSay("KODBROWSE", {head, win, Value::array({Value(title), Value(help), start}), columns, rt::publics::get("SzlafSumSp"),
                                Value(), Value(), colours, Value(false), Value(), Value(), enter, Value(), edits},
                  "A számlalista");
  setKey(F4, oldF4);
  hide = hid;
  if (was && wasOrder >= 0) was->setOrder(wasOrder);
}

VAB_REGISTER(sales_credit_invoice) {
  rt::registerEntryPoint("SZAMLALST1", [](rt::Args) { SZAMLALST1(); return Value(); }, 0, 0);
  rt::registerFunction("SZAMLASTORNO", [](rt::Args) { SZAMLASTORNO(); return Value(); }, 0, 0);
  docstore::registerWriteUnitHeaderCheck(kKind, headerCheck);
  docstore::registerWriteUnitLineStep(kKind, postLine);
  docstore::registerWriteUnitLineRepair(kKind, repairLine);
}

}  // namespace vab::sales
