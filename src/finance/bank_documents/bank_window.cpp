// The bank document window BBIZ_KARB: its call and modes, the state it prepares before the form
// (own accounts, partner fields, the currency stock, the field catalogue), the defaults of a new
// document outside or inside a statement, the finding, checking, locking and loading of a stored
// one, the form itself, and putting back the caller's state on every way out.
#include "finance/bank_documents/bank_window.h"

#include <algorithm>
#include <optional>

#include "app/menu/hotkeys.h"
#include "app/screen/winstack.h"
#include "db/access/access.h"
#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/record_keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_input.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

rt::PerTask<std::vector<BankWindow*>>& openWindows() {
  static rt::PerTask<std::vector<BankWindow*>> s;
  return s;
}

struct WindowOnStack {
  explicit WindowOnStack(BankWindow& w) : list(openWindows().mine()) { list.push_back(&w); }
  ~WindowOnStack() { list.pop_back(); }
  std::vector<BankWindow*>& list;
};

Value pub(const char* name) { return rt::publics::exists(name) ? rt::publics::get(name) : Value(); }

using vab::say;

Value elemOf(const Value& a, int n) {
  return a.isArray() && n >= 1 && static_cast<size_t>(n) <= a.asArray()->size() ? a.asArray()->at(n) : Value();
}

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

bool nonBank(const std::string& kind) { return kind.size() >= 3 && kind.substr(kind.size() - 3) == "NBM"; }

table::WorkArea* bankArea() {
  const Value d = pub("bankbiz");
  if (!TableDesc::isDescriptor(d)) return nullptr;
  auto& ws = table::workAreas();
  return ws.area(ws.areaOf(TableDesc(d).alias()));
}

// The caller's state, put back on every way out once the window began to change it.
class CallerState {
 public:
  explicit CallerState(BankWindow& w) : w_(w) {}
  ~CallerState() { restore(); }
  CallerState(const CallerState&) = delete;
  CallerState& operator=(const CallerState&) = delete;

  void keepGetList() {
    if (Value* gl = rt::varRef("GetList")) {
      if (!rt::isEmpty(*gl)) {
        w_.savedGetList = *gl;
        *gl = Value::array();
        w_.getListTouched = true;
      }
    }
    entryList_ = form::AGETLIST();
    entryListKept_ = true;
  }
  void keepOsszFt() {
    if (rt::varExists("OsszFt")) osszFt_ = util::varValue("OsszFt");
  }
  void formOpened() { formOpen_ = true; }
  void formClosed() {
    if (formOpen_) ABLAKZAR();
    formOpen_ = false;
  }

  void restore() {
    if (done_) return;
    done_ = true;
    auto& ws = table::workAreas();
    if (w_.locked) {
      if (table::WorkArea* b = bankArea()) b->dbrunlock(static_cast<uint32_t>(w_.lockedRecord));
      w_.locked = false;
    }
    formClosed();
    const bool statementList = VOLTPROC(Value("BBLST_KIV"));
    // The list updates run while the window winds down: a fault there must not end the program.
    try {
      if (w_.endKey == 3 && statementList) addToStatementList();
    } catch (const std::exception&) {
    }
    if (w_.f5Set) {
      SETKEY_R(-4, w_.savedF5);
      w_.f5Set = false;
    }
    if (w_.keysSaved) {
      RESTSETK(w_.savedKeys);
      w_.keysSaved = false;
    }
    if (w_.areaSaved) {
      if (table::WorkArea* b = bankArea()) ws.select(ws.areaOf(b->alias()));
      DBREST(w_.aSav);
      w_.areaSaved = false;
    }
    ws.select(w_.callerArea);
    if (w_.getListTouched) {
      if (Value* gl = rt::varRef("GetList")) *gl = w_.savedGetList;
    }
    if (entryListKept_) form::SETAGETLIST(entryList_);
    if (w_.releaseFormState) AGETMEGJR();
    if (osszFt_) rt::assignVar("OsszFt", *osszFt_);
    try {
      if (w_.started) refreshCaller(statementList);
    } catch (const std::exception&) {
    }
  }
  void started() { w_.started = true; }

  // The statement list's work-file list of records gets the document (the statement window of
  // the installation, found by name on the call stack).
  void addToStatementList() {
    const Value file = util::varValue("cWBFileNev");
    if (!rt::varExists("cWBFileNev") || rt::isEmpty(file)) return;
    if (w_.nJel == 1) {
      util::callIfExists("WBADD", {file});
      const Value browse = util::callIfExists("GETKBROWS");
      form::callObj(browse, "down");
      form::callObj(browse, "RefreshAll");
    } else if (w_.addedOut) {
      *w_.addedOut = util::callIfExists("WBADD", {file});
    }
  }

  // The calling list shows the document as it is now.
  void refreshCaller(bool statementList) {
    const Value browse = util::callIfExists("GETKBROWS");
    if (!browse.isObject()) return;
    const Value cargo = form::objMember(browse, "cargo");
    const Value first = cargo.isArray() && !cargo.asArray()->items.empty() ? cargo.asArray()->at(1) : Value();
    table::WorkArea* b = bankArea();
    const bool onBank = b && first.isNumeric() && static_cast<int>(first.asNumber()) == table::workAreas().areaOf(b->alias());
    bool refresh = false;
    if (w_.nJel == 2 && w_.endKey == 3) refresh = !w_.loadedStatement.isNil() && onBank;
    else if (w_.nJel == 5) refresh = onBank;
    else refresh = !statementList;
    if (refresh) form::callObj(browse, "RefreshCurrent");
  }

 private:
  BankWindow& w_;
  bool done_ = false;
  bool formOpen_ = false;
  Value entryList_;
  bool entryListKept_ = false;
  std::optional<Value> osszFt_;
};

// Set-up step 7: the first own account and whether several can be used for transfers.
void ownAccounts(BankWindow& w) {
  const Value sbank = pub("sbank");
  if (!TableDesc::isDescriptor(sbank) || !DBSELECT(sbank, Value(false), Value(1))) return;
  table::WorkArea* s = table::workAreas().currentArea();
  if (!s) return;
  s->goTop();
  w.firstOwnAccount = s->eof() ? std::string() : s->fieldGet(1).stringOr("");
  const int kindPos = s->fieldPos("SBSZTIP");
  if (kindPos > 0) {
    int transfer = 0;
    for (s->goTop(); !s->eof(); s->skip(1))
      if (!s->deleted() && s->fieldGet(kindPos).stringOr("").find('U') != std::string::npos) ++transfer;
    w.severalOwnAccounts = transfer > 1;
  } else {
    w.severalOwnAccounts = s->lastRec() > 1;
  }
}

// Set-up step 8.
void partnerFields(BankWindow& w) {
  const Value partner = pub("partner");
  if (!TableDesc::isDescriptor(partner) || !DBSELECT(partner, Value(false), Value(1))) return;
  if (table::WorkArea* p = table::workAreas().currentArea()) {
    w.partnerCsekkPos = std::max(0, p->fieldPos("PCSEKK"));
    w.partnerVevofPos = std::max(0, p->fieldPos("PVEVOF"));
    w.partnerSzallfPos = std::max(0, p->fieldPos("PSZALLF"));
  }
}

std::string kindName(const std::string& kind) {
  const Value d = pub("bbiztip");
  return TableDesc::isDescriptor(d) ? trimmed(lookup::KODKIF(d, Value(kind), Value(2), Value(false))) : std::string();
}

// The invoice currency taken into the currency fields of a new document. `how`: 0 nothing more,
// 1 the top row up by one (forint account), 2 the second currency too where it is kept.
void currencyDefaults(BankWindow& w, int how) {
  const std::string dev = w.settling.invoiceCurrency;
  w.put(kDeviza, Value(rt::padr(dev, 3)));
  w.put(kDevertek, w.at(kOsszeg));
  w.put(kOsszeg, Value::number(0, 2));
  if (how == 2 && w.aGetLength >= 28 && masDev()) {
    if (w.aWin.isArray()) w.aWin.asArray()->at(1) = Value::number(w.aWin.asArray()->at(1).numberOr(4) - 2);
    w.put(kSzdeviza, Value(rt::padr(dev, 3)));
    w.put(kSzdevert, w.at(kDevertek));
  } else if (how == 1) {
    if (w.aWin.isArray()) w.aWin.asArray()->at(1) = Value::number(w.aWin.asArray()->at(1).numberOr(4) - 1);
  }
}

// A new document outside a statement: from a kind menu or an invoice selection.
bool newOutside(BankWindow& w) {
  const std::string kind = w.kind();
  if (!nonBank(kind) && !w.severalOwnAccounts) w.put(kCsekk, Value(w.firstOwnAccount));
  if (w.lSzaml) settleChosenInvoices(w.settling, w.data);
  w.title = kindName(kind) + " felvitel";
  if (nonBank(kind)) {
    const bool plus = kind.starts_with("+");
    w.settling.side = plus != w.creditNotes ? "K" : "B";
    Value partnerAccount;
    const Value partner = pub("partner");
    if (w.lSzaml && !w.settling.partnerField.empty() && TableDesc::isDescriptor(partner)) {
      if (table::WorkArea* p = table::workAreas().area(table::workAreas().areaOf(TableDesc(partner).alias()))) {
        const int field = p->fieldPos(w.settling.partnerField);
        if (field > 0) partnerAccount = lookup::KODKIF(partner, w.at(kParner), Value(field), Value(false));
      }
    }
    std::string money = rt::padr(util::varValue("cPenzfok").stringOr(""), 9);
    if (rt::varExists("OsszFtVN")) {
      w.put(kPbank, Value(rt::padr("Vegyesnapló", 12)));
      money = rt::padr(util::varValue("cEllenFoksz").stringOr(""), 9);
      if (const Value d = util::varValue("dVegyesDat"); d.isDate() && !rt::isEmpty(d)) w.put(kDatum, d);
    }
    if (rt::varExists("cPenzfok")) rt::assignVar("cPenzfok", Value(money));
    const Value moneyAccount(money);
    if (!w.creditNotes) {
      w.put(kFok, partnerAccount.isNil() ? w.at(kFok) : partnerAccount);
      w.put(kElfok, moneyAccount);
    } else {
      w.put(kFok, moneyAccount);
      w.put(kElfok, partnerAccount.isNil() ? w.at(kElfok) : partnerAccount);
    }
    if (w.lSzaml) settleNonBankMovement(w.settling, w.data);
    nonBankRounding(w.settling, w.data);
    if (!rt::alltrim(w.settling.invoiceCurrency).empty()) currencyDefaults(w, 2);
    w.nRo = w.at(kOsszeg).numberOr(0);
    return true;
  }
  if (!rt::alltrim(w.settling.invoiceCurrency).empty()) {
    const std::string account = BANKDEVNEM(w.at(kCsekk).stringOr(""));
    const bool forint = rt::alltrim(account).empty();
    const bool same = !forint && rt::alltrim(account) == rt::alltrim(w.settling.invoiceCurrency);
    currencyDefaults(w, forint ? 1 : same ? 0 : 2);
    }
  return true;
}

// A new document inside a statement.
bool newInside(BankWindow& w) {
  w.put(kKivonat, elemOf(w.data, 2));
  w.put(kCsekk, elemOf(w.data, 3));
  w.put(kBank, elemOf(w.data, 4));
  const Value kivonat = pub("kivonat");
  if (TableDesc::isDescriptor(kivonat)) w.put(kDatum, lookup::KODKIF(kivonat, elemOf(w.data, 2), Value(3), Value(false)));
  if (w.lSzaml && !selectAndSettle(w.settling)) return false;
  w.aWin = Value::array({Value(4), Value(5), Value(12), Value(72), Value(), Value(true), Value(3), Value(1)});
  const std::string number = TableDesc::isDescriptor(kivonat)
                                 ? trimmed(lookup::KODKIF(kivonat, elemOf(w.data, 2), Value(2), Value(false)))
                                 : std::string();
  w.title = number + " sz. kivonat " + kindName(w.kind()) + " felvitel";
  if (cashFlowAsked(w.kind(), w.lSzaml)) w.cashFlow = cashFlowChoice(w.at(kCsekk));
  return true;
}

// Modes 2 to 5: the document found (current record or a seek in order 1), not deleted.
bool findDocument(BankWindow& w, table::WorkArea& b) {
  const bool onIt = !b.eof() && b.recNo() > 0 && rt::valuesEqual(w.map.get(b, kSorszam), w.serial, true);
  if ((!onIt && (rt::isEmpty(w.serial) || !b.seek(w.serial, false))) || b.deleted()) {
    say(BBI_WMG("3"), {.title = Value(util::callIfExists("WMG", {Value("H")}).stringOr("Hiba !"))});
    return false;
  }
  return true;
}

// The checks before a change (modes 2, 3, 5) and the lock held until the window ends.
bool checkAndLock(BankWindow& w, table::WorkArea& b) {
  if (w.nJel == 4) return true;
  if (w.nJel == 2 || w.nJel == 3) {
    if (util::logicalIfExists("LVOGAP", {}, false)) {
      if (!BBFELADELL(w.nJel)) return false;
    } else {
      Value date = util::callIfExists("BANKBIZDAT");
      if (!date.isDate()) date = w.map.get(b, kDatum);
      if (!sales::NAPDELL(date, Value(), Value(w.nFeljelPos))) return false;
    }
  }
  const uint32_t rec = b.recNo();
  if (!DB_IO(pub("bankbiz"), DBIO_RLOCK)) return false;
  w.locked = true;
  w.lockedRecord = static_cast<int>(rec);
  const Value statement = w.map.get(b, kKivonat);
  if (w.nKeszlPos > 0 && !rt::isEmpty(statement) && KESZETNEM(statement)) w.nKeszlPos = 0;
  return true;
}

// The stored record into aGet (by the field map), and the caller's amounts in mode 2.
void loadDocument(BankWindow& w, table::WorkArea& b) {
  const int n = static_cast<int>(w.aGet.asArray()->size());
  for (int p = 1; p <= n && p <= kExtraLast; ++p)
    if (w.map.has(p)) w.put(p, w.map.get(b, p));
  if (w.map.temaszam > 0 && n >= kJobPos) w.put(kJobPos, b.fieldGet(w.map.temaszam));
  if (w.nJel == 2 && !rt::isEmpty(w.data) && w.where.stringOr("") == "S" && elemOf(w.data, 4).isArray()) {
    const double sum = settledSum(elemOf(w.data, 4));
    if (sum != w.at(kOsszeg).numberOr(0)) {
      w.put(kOsszeg, Value::number(sum, 2));
      w.amountFromSelection = true;
    }
  }
}

// F5 of a new document: the partner's earlier documents to pick from.
void bindF5(BankWindow& w) {
  w.savedF5 = SETKEY_R(-4);
  w.f5Set = true;
  const std::string kind = w.kind();
  const bool own = w.data.isArray() && w.data.asArray()->size() == 1;
  if (w.nJel == 1 && (own || (!w.lSzaml && kind.size() >= 3 && kind.substr(1, 2) == "EG"))) {
    SETKEY_R(-4, Value(rt::CodeBlock::fromFunction([](rt::Args) {
      Value exit(false);
      return util::callOrSay("BBTALLOZ", {form::OGETACTIVE(), exit}, "A partner korábbi bankbizonylatai");
    }, "{||BBTalloz(oGetActive,@lKilep)}")));
    w.keyHelp += ",F5:Előzőből választ";
  } else {
    SETKEY_R(-4, Value());
  }
}

// The read of the form: AGETINP over the shown entries. Returns its exit code.
int readForm(BankWindow& w, CallerState& caller, const Value& title, int formMode, bool browse) {
  Value wide;
  const Value positions = APOSSET(w.nJel, w.aFldVez, &wide);
  if (!rt::isEmpty(wide) && w.aWin.isArray()) {
    auto& win = *w.aWin.asArray();
    win.at(2) = Value::number(win.at(2).numberOr(5) - 3);
    win.at(4) = Value::number(win.at(4).numberOr(72) + 3);
  }
  if (table::WorkArea* b = bankArea()) w.recordBeforeForm = static_cast<int>(b->recNo());
  FormCall call;
  call.aDataBase = pub("bankbiz");
  call.aAblak = w.aWin;
  call.cCim = title;
  call.aField = w.aFldVez;
  call.nJel = formMode;
  call.aPos = positions;
  call.lBrows = Value(browse);
  caller.formOpened();
  w.endKey = AGETINP(call);
  caller.started();
  // A record change while the form was open: the final restore stays on it.
  if (table::WorkArea* b = bankArea(); b && static_cast<int>(b->recNo()) != w.recordBeforeForm && w.aSav.isArray() &&
                                      w.aSav.asArray()->size() >= 4)
    w.aSav.asArray()->at(4) = Value(static_cast<double>(b->recNo()), 0);
  return w.endKey;
}

DocumentInput inputOf(BankWindow& w) {
  DocumentInput in;
  in.values = w.aGet;
  in.mode = w.nJel;
  in.serial = w.nJel == 1 ? Value() : w.serial;
  in.statement = w.nJel == 5 ? w.data.numberOr(0) : 0;
  in.formResult = w.endKey;
  in.settles = w.lSzaml;
  in.fromSelection = w.where.stringOr("") == "S";
  in.creditNote = w.creditNotes;
  in.callerKind = w.data.isArray() ? elemOf(w.data, 1).stringOr("") : std::string();
  const Value chosen = w.settling.chosen.isArray() ? w.settling.chosen : w.data;
  if (w.lSzaml) {
    in.invoices = elemOf(chosen, 5);
    in.amounts = elemOf(chosen, 4);
  }
  if (w.data.isArray()) in.extraValues = elemOf(w.data, 6);
  in.side = w.settling.side;
  if (w.settling.rounding.isNumeric()) in.roundingDifference = w.settling.rounding.asNumber();
  in.amountFromSelection = w.amountFromSelection;
  in.transferOrder = !rt::isEmpty(w.transferList);
  in.record = static_cast<uint32_t>(std::max(0, w.lockedRecord));
  return in;
}

void handBack(BankWindow& w, const DocumentInput& in) {
  if (w.recordOut && in.record) *w.recordOut = Value(static_cast<double>(in.record), 0);
  if (in.locked && in.record) {
    w.locked = true;
    w.lockedRecord = static_cast<int>(in.record);
  } else if (!in.locked && w.nJel == 1) {
    w.locked = false;
  }
}

}  // namespace

Value BankWindow::at(int n) const {
  return aGet.isArray() && n >= 1 && static_cast<size_t>(n) <= aGet.asArray()->size() ? aGet.asArray()->at(n) : Value();
}
void BankWindow::put(int n, const Value& v) const {
  if (aGet.isArray() && n >= 1 && static_cast<size_t>(n) <= aGet.asArray()->size()) aGet.asArray()->at(n) = v;
}
std::string BankWindow::kind() const { return at(kTipus).stringOr(""); }

BankWindow* currentWindow() {
  auto& list = openWindows().mine();
  return list.empty() ? nullptr : list.back();
}

bool BBIZ_KARB(const Value& serial, int nJel, const Value& data, const Value& where, const Value& lSzaml,
               const Value& creditNotes, const Value& transferList, Value* record, Value* added) {
  BankWindow w;
  w.serial = serial;
  w.nJel = nJel;
  w.data = data;
  w.where = where;
  w.transferList = transferList;
  w.recordOut = record;
  w.addedOut = added;
  rt::PrivateScope scope;
  // 1-3.
  w.callerArea = table::workAreas().current();
  w.aWin = Value::array({Value(4), Value(5), Value(18), Value(72), Value(), Value(true), Value(3), Value(1)});
  w.temaExists = rt::varExists("tema");
  // 4. The field array, as long as bankbiz has field titles (and the installation positions).
  const Value desc = pub("bankbiz");
  if (!TableDesc::isDescriptor(desc)) {
    say(util::pick3("A bankbizonylatok nem érhetők el ebben a változatban.", "Die Bankscheine sind in dieser Version nicht verfügbar.",
                    "Bank documents are not available in this edition."));
    return false;
  }
  {
    const Value titles = elemOf(desc, 2);
    w.aGetLength = titles.isArray() ? static_cast<int>(titles.asArray()->size()) : kFullCount;
  }
  w.aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(std::max(w.aGetLength, kJobPos)))));
  scope.declare("nOSor");
  scope.declare("nOOszl");
  // 5.
  if (ARCHIVNEM(nJel)) return false;
  WindowOnStack onStack(w);
  CallerState caller(w);
  // 6.
  caller.keepGetList();
  caller.keepOsszFt();
  if (!rt::varExists("GetList")) scope.declare("GetList", Value::array());
  w.creditNotes = !rt::isEmpty(creditNotes);
  w.lSzaml = !rt::isEmpty(lSzaml) && lSzaml.logicalOr(true);
  // 7-9.
  ownAccounts(w);
  partnerFields(w);
  table::workAreas().select(w.callerArea);
  if (!DBSET(desc, w.aSav, Value(1))) return false;
  w.areaSaved = true;
  table::WorkArea* b = bankArea();
  if (!b) return false;
  w.map = fieldsOf(*b);
  // 10-11. The currency stock, off for a statement whose account keeps no average.
  w.nKeszlPos = w.map.keepsStock() ? w.map.keszl : 0;
  if (w.nKeszlPos > 0 && !rt::isEmpty(data)) {
    Value statement;
    if (data.isNumeric()) statement = data;
    else if (!rt::isEmpty(where) && where.stringOr("") != "S" && !rt::isEmpty(elemOf(data, 2))) statement = elemOf(data, 2);
    if (!rt::isEmpty(statement) && KESZETNEM(statement)) w.nKeszlPos = 0;
  }
  // 12-13.
  w.nFeljelPos = w.map.feljel;
  w.jobNumbers = false;
  buildCatalogue(w);
  // 14. Defaults: every position its entry's default or its field's empty value.
  {
    Value specs = Value::array();
    for (const Value& s : w.catalogue)
      if (s.isArray()) specs.asArray()->items.push_back(s);
    AGETGEN(desc, specs, 1, Value(40));
    for (int p = 1; p <= kExtraLast && p <= static_cast<int>(w.aGet.asArray()->size()); ++p)
      if (w.at(p).isNil() && w.map.has(p)) w.put(p, w.map.blank(*b, p));
  }
  w.settling.aGet = w.aGet;
  w.settling.creditNotes = w.creditNotes;
  if (nJel == 1) {
    w.put(kSorszam, UJKULCS(desc));
    w.put(kTipus, elemOf(data, 1));
    w.settling.kind = w.kind();
    const bool ok = where.stringOr("") == "S" ? newOutside(w) : newInside(w);
    if (!ok) return false;
    w.accountCurrency = BANKDEVNEM(w.at(kCsekk).stringOr(""));
    buildNewDocumentLayout(w);
    bindF5(w);
    if (util::logicalIfExists("LVOGAP", {}, false) && !firmBegins("DEMIGU")) form_detail::add(w, kFaj);
    readForm(w, caller, Value::array({Value(w.title), Value(w.keyHelp)}), 1, false);
    caller.formClosed();
    DocumentInput in = inputOf(w);
    if (w.endKey == 3) {
      w.lMentve = saveNewDocument(in);
      handBack(w, in);
    } else if (w.endKey != 27) {
      printAfterEntry(in);
    }
    return w.lMentve;
  }
  // Modes 2 to 5.
  if (!findDocument(w, *b) || !checkAndLock(w, *b)) return false;
  loadDocument(w, *b);
  w.settling.kind = w.kind();
  w.accountCurrency = BANKDEVNEM(w.at(kCsekk).stringOr(""));
  if (nJel == 5) {
    DocumentInput prep = inputOf(w);
    prepareForStatement(prep);
    w.settling.side = prep.side;
  }
  w.savedKeys = SAVSETK();
  w.keysSaved = true;
  buildExistingLayout(w);
  if (w.refused) return false;
  readForm(w, caller, Value::array({Value(w.title), Value(w.keyHelp)}), w.formMode, w.browseForm);
  caller.formClosed();
  RESTSETK(w.savedKeys);
  w.keysSaved = false;
  DocumentInput in = inputOf(w);
  in.locked = w.locked;
  if (nJel == 2 && w.endKey == 3) {
    w.lMentve = saveChangedDocument(in);
  } else if (nJel == 3 && w.endKey != 27) {
    w.lMentve = deleteDocument(in);
  } else if (nJel == 5) {
    w.lMentve = takeIntoStatement(in);
  }
  if (w.recordOut && w.lMentve && in.record) *w.recordOut = Value(static_cast<double>(in.record), 0);
  return w.lMentve;
}

VAB_REGISTER(bank_window) {
  rt::registerFunction("BBIZ_KARB", [](rt::Args a) {
    Value record, added;
    const bool r = BBIZ_KARB(a[1], static_cast<int>(a[2].numberOr(4)), a[3], a[4], a[5], a[6], a[7], &record, &added);
    if (a.count() >= 8 && !record.isNil()) a.ref(8) = record;
    if (a.count() >= 9 && !added.isNil()) a.ref(9) = added;
    return Value(r);
  }, 2, 9);
}

}  // namespace vab::finance::bank
