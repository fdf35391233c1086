#include "finance/bank_documents/document_list.h"

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/bank_documents/kinds.h"
#include "finance/bank_documents/statements.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/value_reads.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::item;
using reads::yes;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

namespace {

constexpr int F6 = -5, F11 = -40, F12 = -41;

// A key's block: runs `fn` with the bank table current again afterwards.
Value action(std::function<void()> fn, std::string src) {
  return block([fn = std::move(fn)] {
    CurrentAreaBack back;
    fn();
    return Value();
  }, std::move(src));
}

Value serial() { return bankField(kSorszam); }

std::string timeName() {
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  return name;
}

const char* windowOf() { return "A bankbizonylat ablaka (BBIZ_KARB)"; }

// BBIZ_KARB by name with the serial, the mode and the further arguments given.
Value openDocument(std::vector<Value> args) { return callOrSay("BBIZ_KARB", std::move(args), windowOf()); }

// A hook of the installation (print of one document, its postings): called when it is there,
// else the user is told what is missing.
void hook(const char* name, std::vector<Value> args, const std::string& what) { callOrSay(name, std::move(args), what); }

// What the list took, given back however it ends.
struct BlistState {
  Value keys;
  bool keysSaved = false;
  Value f8, f11, f12;
  bool f8Saved = false, f11Saved = false, f12Saved = false;
  bool deletedWas = true;
  bool deletedChanged = false;
  Value dbSave;
  bool dbSet = false;
  bool closedBefore = false;
  Value workName, workArea;
  util::WorkTableFiles files;
  std::string message;

  ~BlistState() {
    if (!workArea.isNil()) {
      WORKDEL(workName, workArea);
      files.area = 0;
    }
    if (f8Saved) setKey(F8, f8);
    if (f11Saved) setKey(F11, f11);
    if (f12Saved) setKey(F12, f12);
    if (deletedChanged) rt::currentTask().settings.deleted = deletedWas;
    if (dbSet) {
      table::WorkArea* b = bankArea();
      if (closedBefore && b) {
        // The list opened the table: it closes it again, then puts the caller's area back.
        const Value prev = item(dbSave, 1);
        table::workAreas().close(b->number());
        if (prev.isNumeric() && table::workAreas().area(static_cast<int>(prev.asNumber())))
          table::workAreas().select(static_cast<int>(prev.asNumber()));
      } else {
        if (b) table::workAreas().select(b->number());
        DBREST(dbSave);
      }
    }
    if (keysSaved) callIfExists("RESTSETK", {keys});
    if (!message.empty()) say(message);
  }
};

// A work table of the bank documents from the current record on: the record numbers of the rows
// `pick` chooses while `go` holds, with one key field per `keys` block; false when none qualifies.
bool buildWork(BlistState& st, table::WorkArea& w, std::function<bool()> go, std::function<bool()> pick, const std::vector<Value>& keys) {
  // No record to start from (an empty table): nothing qualifies, and the key fields could not be
  // told from a first record.
  if (w.eof()) return false;
  st.workName = Value(timeName());
  const Value bWhile = block([go] { return Value(go()); }, "{||BBKIVONAT<=0}");
  const Value bFor = block([pick] { return Value(pick()); }, "{||BBLSTFOR()}");
  const Value made = WORKGEN(st.workName, bWhile, bFor, keys.empty() ? Value() : Value::array(keys));
  table::workAreas().select(w.number());
  table::WorkArea* wa = made.isNumeric() ? table::workAreas().area(static_cast<int>(made.asNumber())) : nullptr;
  if (!wa) return false;
  st.workArea = made;
  st.files.area = wa->number();
  std::string path = wa->file().path();
  if (path.size() > 4) path.resize(path.size() - 4);
  st.files.path = path;
  table::workAreas().select(w.number());
  return wa->lastRec() > 0;
}

Value lookupColumn(const char* table, int field, int column) {
  return Value::array({rt::publics::get(table), Value(field), Value(column)});
}

Value statementNumberColumn() { return lookupColumn("kivonat", kKivonat, 2); }
Value kindNameColumn() { return lookupColumn("bbiztip", kTipus, 2); }
Value partnerNameColumn() { return lookupColumn("partner", kParner, 3); }

Value partnerName() {
  const Value partners = rt::publics::get("partner");
  if (!TableDesc::isDescriptor(partners)) return Value(std::string());
  CurrentAreaBack back;
  return lookup::KODKIF(partners, bankField(kParner), Value(3), Value(false));
}

Value edits(size_t n) { return Value::array(std::vector<Value>(n, Value(false))); }

Value orderSwitch(const Value& workArea, const Value& names) {
  return action([workArea, names] { callOrSay("ORDVALTBLK", {workArea, names}, "A rendezettség választása (ORDVALTBLK)"); },
                "{||ORDVALTBLK(nWork,aOrdNev)}");
}

int screenRows() { return static_cast<int>(callIfExists("RMAXROW").numberOr(23)); }

}  // namespace

std::string pendingTitle(const std::string& account, const std::string& kindName) {
  const std::string name(rt::alltrim(kindName));
  const bool o = !name.empty() && name.back() == 'o';
  return std::string(rt::alltrim(account)) + " banksz. függő " + name + (o ? "-k" : "ok");
}

void BBBRFRESH(const Value& result, const Value& added, const Value& browse) {
  if (!browse.isObject() || rt::isEmpty(result) || result.isNil() || rt::isEmpty(added) || added.isNil()) return;
  form::callObj(browse, "GoBottom");
  form::callObj(browse, "RefreshAll");
}

void BBIZ_MOD(const Value& nKod) { BBIZ_LST(nKod); }

void BBIZ_LST(const Value& nKodArg, const Value& bTip, const Value& nKivonat) {
  const int nKod = static_cast<int>(nKodArg.numberOr(4));
  const Value desc = bankbiz();
  if (!TableDesc::isDescriptor(desc)) {
    say("A bankbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  BlistState st;
  std::string help = WMG("K");
  // The list's title lives in this task's view of the descriptor.
  DescView view(desc);
  st.keys = callIfExists("SAVSETK");
  st.keysSaved = true;
  rt::PrivateScope scope;
  scope.declare("aOrdMezo");
  scope.declare("aOrdNev");
  st.closedBefore = table::workAreas().areaOf(TableDesc(desc).alias()) <= 0;
  Value area;
  if (!DBSET(desc, st.dbSave, Value(nKod < 5 ? 1 : 2), &area)) return;
  st.dbSet = true;
  table::WorkArea* w = table::workAreas().currentArea();
  const uint32_t startRecord = w->recNo();
  w->goTop();
  bool& hide = rt::currentTask().settings.deleted;
  st.deletedWas = hide;

  Value columns, totals, colours, enter, start, codeField, editSpec;
  std::string title;
  Value winRows = Value(23);
  Value aKivadat, aElozo;  // the statement-linking marks, for the list's life
  if (nKod == 5) {
    // Pending documents of one kind on the statement's own account.
    const std::string kind = kindCode(bTip.stringOr(""));
    const Value statements = rt::publics::get("kivonat");
    Value csekk = TableDesc::isDescriptor(statements) ? lookup::KODKIF(statements, nKivonat, Value(4), Value(false)) : Value();
    table::workAreas().select(w->number());
    const std::string cCsekk = csekk.stringOr("");
    columns = Value::array({Value(1), partnerNameColumn(), Value(16), Value(15), Value(14), Value(4), Value(8), Value(12), Value(13),
                            Value(5)});
    colours = Value::array({block([] { return colourPair(!rt::isEmpty(bankField(kKivonat))); }, "{||IIF(BBKIVONAT==0,{3,4},{1,2})}")});
    w->goTop();
    const bool any = buildWork(
        st, *w, [] { return bankField(kKivonat).numberOr(0) <= 0; },
        [w, kind, cCsekk] {
          return !w->deleted() && bankField(kTipus).stringOr("") == kind && bankField(kCsekk).stringOr("").rfind(cCsekk, 0) == 0;
        },
        {block([] { return bankField(kSzam); }, "{||BBSZAM}"), block([] { return partnerName(); }, "{||PARTNEV}"),
         block([] { return bankField(kOsszeg); }, "{||BBOSSZEG}")});
    if (!any) {
      st.message = "Nincs függő bankbizonylat !";
    } else {
      rt::assignVar("aOrdMezo", Value::array({Value(4), partnerNameColumn()}));
      rt::assignVar("aOrdNev", Value::array({Value("Bizonylatsorszám"), Value("Partner neve"), Value("Bizonylat összege")}));
      const Value statement = nKivonat;
      enter = action([statement] {
        std::vector<Value> args{serial(), Value(5), statement, Value(), Value(), Value(), Value(), Value(0), Value(false)};
        if (!rt::functionExists("BBIZ_KARB")) {
          openDocument(args);
          return;
        }
        const Value result = rt::callFunction("BBIZ_KARB", rt::Args(std::span<Value>(args)));
        BBBRFRESH(result, args[8], Value());
      }, "{||BBIZ_KARB(BBSORSZAM,5,nKivonat,,,,,@nRekno,@lUj)}");
      const Value kinds = rt::publics::get("bbiztip");
      const std::string kindName =
          TableDesc::isDescriptor(kinds) ? lookup::KODKIF(kinds, Value(kind), Value(2), Value(false)).stringOr("") : std::string();
      table::workAreas().select(w->number());
      title = pendingTitle(cCsekk, kindName);
      setKey(F6, action([] { BBVISSZALL(); }, "{||BBVISSZALL()}"));
      setKey(F5, action([] { callOrSay("BSZAMLA", {serial()}, "A bizonylathoz tartozó számlák (BSZAMLA)"); }, "{||BSZAMLA(BBSORSZAM)}"));
      st.f8 = keyOf(F8);
      st.f8Saved = true;
      setKey(F8, orderSwitch(st.workArea, util::varValue("aOrdNev")));
      help += util::pick3(",Enter:Választ,F6:Visszavon,F5:Számlák,F8:Rendezettség", ",Enter:Wählen,F6:Zurück,F5:Rechnungen,F8:Ordnung",
                          ",Enter:Select,F6:Undo,F5:Invoices,F8:Order");
      totals = Value::array({Value(15)});
      codeField = Value(1);
      winRows = Value(screenRows());
    }
  } else if (nKod == 6) {
    // Transfers and collections with a due date, in no statement yet.
    const Value days = Value::array({Value("Határidő;nap"), block([] {
      return Value::number(rt::parseNumber(HATNAP(std::string(rt::left(bankField(kTipus).stringOr(" "), 1)))), 0);
    }, "{||Val(HATNAP(Left(BBTIPUS,1)))}"), Value("N")});
    columns = Value::array({days, Value(1), Value(17), Value(16), partnerNameColumn(), Value(15), Value(4), Value(14), Value(8), Value(18),
                            kindNameColumn(), Value(5), Value(9), Value(10), Value(12), Value(13)});
    colours = Value::array({Value(), Value(), Value(), block([] { return callIfExists("NAPSZIN", {bankField(kFizeth)}); }, "{||NAPSZIN(BBFIZETH)}")});
    w->goTop();
    const bool any = buildWork(
        st, *w, [] { return bankField(kKivonat).numberOr(0) <= 0; },
        [w] {
          const std::string kind = bankField(kTipus).stringOr("");
          const Value due = bankField(kFizeth);
          return !w->deleted() && (kind.rfind("-AT", 0) == 0 || kind.rfind("+IN", 0) == 0) && due.isDate() && !due.asDate().empty();
        },
        {item(days, 2), block([] { return serial(); }, "{||BBSORSZAM}"), block([] { return Value(rt::padr(partnerName().stringOr(""), 40)); }, "{||PARTNEV}")});
    if (!any) {
      st.message = "Nincs nyomtatható bankbizonylat !";
    } else {
      rt::assignVar("aOrdMezo", Value::array({days, Value(1), partnerNameColumn()}));
      rt::assignVar("aOrdNev", Value::array({Value("Határidő nap"), Value("Bizonylatsorszám"), Value("Partner neve")}));
      enter = action([] { hook("BBizPrint", {serial(), Value(false)}, "A bankbizonylat nyomtatása (BBizPrint)"); },
                     "{||BBizPrint(BBSORSZAM,.F.)}");
      setKey(F4, action([] { openDocument({serial(), Value(4)}); }, "{||BBIZ_KARB(BBSORSZAM,4)}"));
      setKey(F5, action([] { callOrSay("BSZAMLA", {serial()}, "A bizonylathoz tartozó számlák (BSZAMLA)"); }, "{||BSZAMLA(BBSORSZAM)}"));
      setKey(F6, action([] { openDocument({serial(), Value(2), Value(), Value(), Value(), Value(), Value(true)}); },
                        "{||BBIZ_KARB(BBSORSZAM,2,,,,,.T.)}"));
      st.f8 = keyOf(F8);
      st.f8Saved = true;
      setKey(F8, orderSwitch(st.workArea, util::varValue("aOrdNev")));
      title = util::pick3("Teljesítetlen bizonylatok", "Unpaid records", "Unpaid records");
      help += util::pick3(",Enter:Nyomtat,F4:Megtekint,F5:Számlák,F6:Módosít", ",Enter:Drucken,F4:Ansehen,F5:Rechnungen,F6:Ändern",
                          ",Enter:Print,F4:View,F5:Invoices,F6:Modify");
      codeField = Value(1);
    }
  } else if (nKod == 7) {
    // Documents after the last ledger closing whose account pair is not valid.
    columns = Value::array({Value(4), Value(9), statementNumberColumn(), kindNameColumn(), partnerNameColumn(), Value(5), Value(7),
                            Value(8), Value(10), Value(11), Value(12), Value(13), Value(14), Value(15), Value(16), Value(17), Value(18)});
    const Value closed = callIfExists("UTZARDAT");
    w->goTop();
    const bool any = buildWork(
        st, *w, [w] { return !w->eof(); },
        [w, closed] {
          if (w->deleted()) return false;
          const Value day = BANKBIZDAT();
          if (!day.isDate() || day.asDate().empty()) return false;
          if (closed.isDate() && !(day.asDate() > closed.asDate())) return false;
          return !callIfExists("FOKSZJO", {bankField(kFok), bankField(kFokm)}).logicalOr(false);
        },
        {});
    if (!any) {
      st.message = "Nincs kontírozatlan bankbizonylat !";
    } else {
      std::vector<Value> e(17, Value(false));
      e[1] = check([] { return callIfExists("KODELLEDIT", {rt::publics::get("foksz"), Value(false), Value(false)}).logicalOr(false); },
                   "{||KODELLEDIT(foksz,.F.,.F.)}");
      editSpec = Value::array(e);
      setKey(F4, action([] { openDocument({serial(), Value(4)}); }, "{||BBIZ_KARB(BBSORSZAM,4)}"));
      enter = action([] { callOrSay("BBIZ_KONT", {Value(1)}, "A bankbizonylat kontírozása (BBIZ_KONT)"); }, "{||BBIZ_KONT(1)}");
      title = "Kontírozatlan bankbizonylatok";
      help += util::pick3(",Ctrl+P:Nyomtat,Enter:Javít,F4:Megtekint", ",Ctrl+P:Drucken,Enter:Korrigieren,F4:Ansehen",
                          ",Ctrl+P:Print,Enter:Correct,F4:View");
      codeField = Value(1);
    }
  } else {
    // The document list: modify (2), delete (3), view (4 and any other mode).
    std::vector<Value> cols{Value(1), statementNumberColumn(), kindNameColumn(), partnerNameColumn(), Value(5), Value(15), Value(9),
                            Value(8), Value(12), Value(14), Value(16), Value(13), Value(17)};
    std::vector<Value> sums{Value(15)};
    setKey(F4, action([] { BKIVON(bankField(kKivonat)); }, "{||BKIVON(BBKIVONAT)}"));
    setKey(F5, action([] { callOrSay("BSZAMLA", {serial()}, "A bizonylathoz tartozó számlák (BSZAMLA)"); }, "{||BSZAMLA(BBSORSZAM)}"));
    setKey(F6, action([] { hook("BBizPrint", {serial(), Value(false)}, "A bankbizonylat nyomtatása (BBizPrint)"); },
                      "{||BBizPrint(BBSORSZAM,.F.)}"));
    enter = action([nKod] { openDocument({serial(), Value(nKod)}); }, "{||BBIZ_KARB(BBSORSZAM,nKod)}");
    help += "," + LMG(nKod - 1) +
            util::pick3(",F6:Nyomtat,F5:Számlák,F4:Kivonat", ",F6:Drucken,F5:Rechnungen,F4:Auszug", ",F6:Print,F5:Invoices,F4:Balance");
    if (nKod < 4) {
      setKey(F7, action([] { KIVFELOLD(bankField(kKivonat)); }, "{||KIVFELOLD(BBKIVONAT)}"));
      help += ",F7:Kiv.feloldás";
      start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    }
    if (nKod < 3) {
      hide = true;
      st.deletedChanged = true;
    } else {
      hide = false;
      st.deletedChanged = true;
    }
    setKey(F3, action([] { callOrSay("SZKAPCSTOR", {Value("B"), serial()}, "A bizonylathoz kapcsolt számlák (SZKAPCSTOR)"); },
                      "{||SZKAPCSTOR('B',BBSORSZAM)}"));
    if (rt::publics::get("DEVIZAS").logicalOr(false)) {
      setKey(F2, action([] {
        const std::string cur(rt::alltrim(bankField(kDeviza).stringOr("")));
        callOrSay("TSZLAKERES", {Value("B"), Value(), Value(), cur.empty() || cur == "HUF" ? Value() : bankField(kDeviza)},
                  "Az összerendelhető számlák (TSZLAKERES)");
      }, "{||TSZLAKERES('B',,,IIF(Empty(BBDEVIZA).OR.BBDEVIZA=='HUF',NIL,BBDEVIZA))}"));
      cols.push_back(Value(23));
      cols.push_back(Value(24));
      cols.push_back(Value(25));
      sums.push_back(Value(24));
    } else {
      setKey(F2, action([] { callOrSay("TSZLAKERES", {Value("B")}, "Az összerendelhető számlák (TSZLAKERES)"); }, "{||TSZLAKERES('B')}"));
    }
    help += util::pick3(",F3:Szla kapcs.törlés,F2:Összerendelés", ",F3:Verbindung löschen,F2:Verbinden", ",F3:Disconnect,F2:Connect");
    st.f11 = keyOf(F11);
    st.f11Saved = true;
    if (util::logicalIfExists("FUNKCIO", {}, false) &&
        yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Teljesítés adatokat kíván kivonathoz rendelni ?"), Value(), Value("IN")}))) {
      Value* marked = &aKivadat;
      Value* previous = &aElozo;
      setKey(F9, action([marked] { KIVKERES(*marked); }, "{||KIVKERES(@aKivadat)}"));
      setKey(F7, action([marked, previous] { KIVRAKOT(*marked, *previous); }, "{||KIVRAKOT(@aKivadat,@aElozo)}"));
      setKey(F11, action([previous] { KIVVISSZA(*previous); }, "{||KIVVISSZA(@aElozo)}"));
      help += ",F7:Kivonatra ráköt,F9:Kivonatot kijelöl,F11:Utolsót visszavon";
      cols = {Value(1), Value(2), Value(3), Value(5), partnerNameColumn(), Value(15), Value(14), Value(12)};
    }
    title = TableDesc(view.value()).title() + "ok listája";
    colours = Value::array({block([w] { return colourPair(w->deleted()); }, "{||IIF(Deleted(),{1,2},{3,4})}")});
    st.f12 = keyOf(F12);
    st.f12Saved = true;
    if ((util::varValue("lFelad").logicalOr(false) || util::logicalIfExists("LVOGAP", {}, false)) && nKod == 4) {
      setKey(F12, action([] { hook("BBPBKonyv", {Value(1)}, "A bizonylat könyvelési tételei (BBPBKonyv)"); }, "{||BBPBKonyv(1)}"));
      help += ",F12:Könyvelési tételek";
    }
    columns = Value::array(cols);
    totals = Value::array(sums);
  }

  if (st.message.empty()) {
    view.setTitle(title);
    if (!editSpec.isArray()) editSpec = edits(columns.asArray()->size());
    table::workAreas().select(w->number());
    const Value win = Value::array({Value(0), Value(0), winRows, Value(77), Value(), Value(true), Value(3), Value(1)});
    const Value head = start.isNil() ? Value::array({Value(title), Value(help)}) : Value::array({Value(title), Value(help), start});
    const Value got = callOrSay("KODBROWSE",
                                {view.value(), win, head, columns, totals, codeField, Value(), colours, Value(false), Value(), Value(),
                                 enter, st.workArea, editSpec},
                                "A bankbizonylatok listája");
    // A work-table list left without a choice puts the table back on its first record.
    if (!st.workArea.isNil() && !(got.isArray() && !got.asArray()->items.empty())) {
      if (table::WorkArea* b = bankArea()) {
        table::workAreas().select(b->number());
        b->goTo(startRecord);
      }
    }
  } else {
    table::workAreas().select(w->number());
    w->goTo(startRecord);
  }
}

VAB_REGISTER(finance_bank_document_list) {
  using rt::Args;
  rt::registerEntryPoint("BBIZ_MOD", [](Args a) { return BBIZ_MOD(a[1]), Value(); }, 0, 1);
  rt::registerFunction("BBIZ_LST", [](Args a) { return BBIZ_LST(a[1], a[2], a[3]), Value(); }, 0, 5);
  rt::registerFunction("BBBRFRESH", [](Args a) { return BBBRFRESH(a[1], a[2], a[3]), Value(); }, 0, 3);
}

}  // namespace vab::finance::bank
