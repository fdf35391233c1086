// The cash voucher list PTAR_LST, its record test PBKKELL and the print set-up PTARBNYSET.
// The list runs modally in its caller's task and gives back, on every way out, the function
// keys, F11 and F12, the deleted-record setting and the work area; in mode 5 its work table is
// erased. The routines of later parts it calls (coding, linking, printing) go by name and say so
// when they are missing; the installation hooks (PtFejKont, BBPBKonyv, PdfNez, SzallLst) have no
// body in the system, and their keys are offered only when one is there.
#include "finance/cash_closing/voucher_list.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/query_helpers.h"
#include "finance/cash_closing/header_row.h"
#include "finance/cash/value_at.h"
#include "finance/tables/ledger_checks.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

using detail::headerArea;
using detail::voucherField;
using detail::voucherNumber;
using detail::action;

inline Value elemAt(const Value& a, size_t n) { return cash::detail::at(a, static_cast<int>(n)); }

namespace {

constexpr int F6 = -5, F11 = -40, F12 = -41;



// A copy of a column set: the list changes its own columns, never the task's set.
Value copyOf(const Value& set) {
  if (!set.isArray()) return Value::array();
  return Value::array(set.asArray()->items);
}

bool callsSignatory(const Value& column) {
  if (!column.isArray()) return false;
  for (const Value& part : column.asArray()->items)
    if (part.isBlock() && rt::upper(part.asBlock()->source()).find("SZEMKIF") != std::string::npos) return true;
  return false;
}

bool hasFieldColumn(const Value& set, int field) {
  for (const Value& c : set.asArray()->items)
    if (c.isNumeric() && c.asNumber() == field) return true;
  return false;
}

// The work table's name: the time of day without colons.
std::string timeName() {
  const int secs = static_cast<int>(rt::clock::secondsSinceMidnight());
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d%02d", secs / 3600 % 24, secs / 60 % 60, secs % 60);
  return name;
}

// Everything the list took, given back on every way out.
struct ListState {
  Value keys;
  Value f11, f12;
  bool keysSaved = false, f11Saved = false, f12Saved = false;
  bool hid = false;
  Value dbSave;
  bool dbSet = false;
  Value workName, workArea;
  ~ListState() {
    if (f11Saved) setKey(F11, f11);
    if (f12Saved) setKey(F12, f12);
    if (keysSaved) callIfExists("RESTSETK", {keys});
    rt::currentTask().settings.deleted = hid;
    if (dbSet) {
      // DBREST works from the target's area.
      if (table::WorkArea* h = headerArea()) table::workAreas().select(h->number());
      DBREST(dbSave);
    }
    if (!workArea.isNil()) WORKDEL(workName, workArea);
  }
};

}  // namespace

std::string linkedInvoiceText(const Value& number, const Value& kind) {
  const Value links = callIfExists("PSKVISZ", {number, kind});
  if (!links.isArray() || links.asArray()->items.empty()) return std::string(11, ' ');
  const Value first = links.asArray()->at(1);
  std::string text = first.isString() ? first.asString() : DATATOSTR(first);
  return text + (links.asArray()->size() > 1 ? "+" : " ");
}

bool PBKKELL(const Value& aFelt) {
  table::WorkArea* h = headerArea();
  if (!h || h->eof()) return false;
  bool ok = true;
  const Value desk = elemAt(elemAt(aFelt, 1), 1);
  if (!rt::isEmpty(desk)) ok = h->fieldCount() >= 15 && rt::valuesEqual(h->fieldGet(15), desk, true);
  Value dates = elemAt(aFelt, 2);
  const Value from = elemAt(dates, 1);
  if (ok && !rt::isEmpty(from)) {
    if (rt::isEmpty(elemAt(dates, 2)) && dates.isArray() && dates.asArray()->size() >= 2) dates.asArray()->at(2) = from;
    const Value to = rt::isEmpty(elemAt(dates, 2)) ? from : elemAt(dates, 2);
    const Value day = h->fieldGet(3);
    ok = day.isDate() && from.isDate() && to.isDate() && !(day.asDate() < from.asDate()) && !(to.asDate() < day.asDate());
  }
  return ok;
}

void PTARBNYSET() {
  const Value items = Value::array({Value("Egy bizonylatról nyomtatandó példányszám"), Value("Egy lapon levő bizonylatok száma")});
  const Value win = Value::array({Value(8), Value(20), Value(12), Value(57), Value(), Value(true), Value(9), Value(1), Value(-1)});
  int last = 1;
  for (;;) {
    const int chosen = static_cast<int>(
        callIfExists("BOXMENU", {items, Value(), Value("Nyomtatás beállítása"), Value(last), win}).numberOr(0));
    callIfExists("ABLAKZAR");
    if (chosen == 1) {
      callIfExists("NYPLDSET", {Value("Pénztárbizonylat példányszáma"), Value("PBIZDB_P.TXT")});
    } else if (chosen == 2) {
      callIfExists("NYPLDSET", {Value("Bizonylat db egy lapon"), Value("PBIZDB_L.TXT"), Value("Egy lapra nyomt.biz.db")});
    } else {
      return;
    }
    last = chosen;
  }
}

void PTAR_LST(const Value& nKodArg) {
  const int nKod = static_cast<int>(nKodArg.numberOr(0));
  if (nKod < 2 || nKod > 6) return;
  const Value desc = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(desc)) {
    say("A pénztárbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  ListState st;
  // 1. Keys, colours, columns.
  st.keys = callIfExists("SAVSETK");
  st.keysSaved = true;
  Value colour1 = block([] {
    table::WorkArea* h = headerArea();
    return colourPair(h && h->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  Value colour2;
  Value columns = copyOf(util::varValue("PtfLstSp"));
  Value sums = copyOf(util::varValue("PtfSumSp"));
  // 2. The headers by number, deleted ones shown for modifying and deleting.
  bool& hide = rt::currentTask().settings.deleted;
  st.hid = hide;
  Value area;
  if (!DBSET(desc, st.dbSave, Value(1), &area)) {
    hide = st.hid;
    return;
  }
  st.dbSet = true;
  table::WorkArea* h = table::workAreas().currentArea();
  hide = !(nKod == 2 || nKod == 3);
  h->goTop();
  // 3. The linked invoices in every mode.
  setKey(F5, action([] { callOrSay("BSZAMLA", {voucherNumber(), Value("P")}, "A pénztárbizonylathoz tartozó számlák (BSZAMLA)"); },
                    "{||BSZAMLA(FieldGet(1),'P')}"));
  Value enter, start;
  std::string help;
  if (nKod == 5) {
    // 4. The vouchers to be coded.
    enter = action([] { callOrSay("KONT_LST", {voucherNumber(), voucherField(6)}, "A bizonylat kontírozása (KONT_LST)"); },
                   "{||KONT_LST(PTSZAM,PTOSSZEG)}");
    help = WMG("K") + ",Enter:Kontírozás,F5:Számla";
    const bool komp = KOMPKONT();
    const int kontEllPos = komp ? 0 : h->fieldPos("PTKONTELL");
    if (komp || kontEllPos > 0) {
      if (komp)
        enter = action([] { callOrSay("PtFejKont", {voucherNumber()}, "A bizonylat kontírozása (PtFejKont)"); },
                       "{||PtFejKont(PTSZAM)}");
      // The criteria: desk and voucher date.
      const Value deskValid = block([] {
        return callIfExists("KODELLEDIT", {rt::publics::get("penztar"), Value(), Value(true), Value(true)});
      }, "{||KODELLEDIT(penztar,,.T.,.T.)}");
      const Value rows = Value::array({Value(15), Value(3)});
      const Value specs = Value::array({Value::array({Value(), deskValid}), Value::array({Value(true)})});
      std::vector<Value> genArgs{Value(), desc, Value::array({Value(8), Value(15), Value(12), Value(59)}),
                                 Value("Kontírozandó bizonylatok"), rows, specs, Value(12), Value(35)};
      const Value felt = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", rt::Args(std::span<Value>(genArgs)))
                                                       : callOrSay("GENLEV", {}, "A szűrési feltételek ablaka (GENLEV)");
      callIfExists("ABLAKZAR");
      if (!felt.isArray() || felt.asArray()->items.empty()) return;
      table::workAreas().select(h->number());
      const Value desk = elemAt(elemAt(felt, 1), 1);
      Value dates = elemAt(felt, 2);
      const Value from = elemAt(dates, 1), to = elemAt(dates, 2);
      if (!rt::isEmpty(desk) || !rt::isEmpty(from) || !rt::isEmpty(to)) {
        if (!rt::isEmpty(from)) {
          h->setOrder(2);
          h->seek(from, true);
          if (rt::isEmpty(to) && dates.isArray() && dates.asArray()->size() >= 2) dates.asArray()->at(2) = from;
        }
        const int feladPos = h->fieldPos("PTFELAZON"), feljelPos = h->fieldPos("PTFELJEL");
        const Value bWhile = block([] { return Value(true); }, "{||.T.}");
        const Value bFor = block([felt, komp, feladPos, feljelPos] {
          if (!PBKKELL(felt)) return Value(false);
          if (!komp) return Value(true);
          return Value((feladPos <= 0 || rt::isEmpty(voucherField(feladPos))) && (feljelPos <= 0 || rt::isEmpty(voucherField(feljelPos))));
        }, "{||PBKKELL(aFelt).AND.(!KOMPKONT().OR.(Empty(PTFELAZON).AND.Empty(PTFELJEL)))}");
        const Value bKey = block([] { return voucherNumber(); }, "{||PTSZAM}");
        st.workName = Value(timeName());
        const Value made = WORKGEN(st.workName, bWhile, bFor, bKey);
        table::workAreas().select(h->number());
        h->setOrder(1);
        table::WorkArea* wa = made.isNumeric() ? table::workAreas().area(static_cast<int>(made.asNumber())) : nullptr;
        if (wa) st.workArea = made;
        if (!wa || wa->lastRec() == 0) {
          say("Nincs a kérésnek megfelelő kontírozatlan bizonylat !");
          return;
        }
        table::workAreas().select(h->number());
      }
      const int feladPos = h->fieldPos("PTFELAZON");
      colour1 = block([feladPos] {
        table::WorkArea* a = headerArea();
        return colourPair(a && (a->deleted() || (feladPos > 0 && !rt::isEmpty(a->fieldGet(feladPos)))));
      }, "{||IIF(Deleted().OR.!Empty(PTFELAZON),{1,2},{3,4})}");
      if (callIfExists("LBIPIVO").logicalOr(false))
        colour2 = block([kontEllPos] {
          table::WorkArea* a = headerArea();
          return colourPair(a && kontEllPos > 0 && rt::rtrim(a->fieldGet(kontEllPos).stringOr("")) == "I");
        }, "{||IIF(FieldGet(nKontEllPos)=='I',{1,2},{3,4})}");
      if (h->fieldCount() >= 19 && !hasFieldColumn(columns, 19)) {
        auto& items = columns.asArray()->items;
        items.insert(items.begin() + std::min<size_t>(3, items.size()), Value(19));
      }
    }
  } else if (nKod == 6) {
    // 5. The vouchers with their linked invoices.
    enter = action([] { callOrSay("SZKAPCSTOR", {Value("P"), voucherNumber()}, "A bizonylathoz kapcsolt számlák (SZKAPCSTOR)"); },
                   "{||SZKAPCSTOR('P',PTSZAM)}");
    help = WMG("K") + R_NYELV(",Enter:Összerendelt értékek,F5:Számla", ",Enter:Verbindete Werte,F5:Rechnung",
                              ",Enter:Connected values,F5:Invoice");
    const Value linked = Value::array({Value("Kapcsolódó;számlaszám"), block([] {
      return Value(linkedInvoiceText(voucherNumber(), voucherField(2)));
    }, "{||PSKVISZ1(PTSZAM,PTKIBE)}"), Value("C")});
    const Value lst = util::varValue("PtfLstSp");
    columns = Value::array({Value(1), Value(3), Value(5), linked, elemAt(lst, 5), elemAt(lst, 6)});
  } else {
    // 6. Modifying, deleting, viewing.
    enter = action([nKod] { cash::PTAR_KARB(voucherNumber(), nKod); }, "{||PTAR_KARB(PTSZAM,nKod)}");
    setKey(F6, action([] { callOrSay("PTARBNY", {voucherNumber()}, "A pénztárbizonylat nyomtatása (PTARBNY)"); },
                      "{||PTARBNY(PTSZAM)}"));
    help = WMG("K") + "," + LMG(nKod - 1) + ",F2:" +
           (nKod == 4 ? R_NYELV("Módosít", "Ändern", "Change", "Ispravka") : R_NYELV("Megnéz", "Ansehen", "View", "Videti"));
    const int f2Mode = nKod == 4 ? 2 : 4;
    setKey(F2, action([f2Mode] { cash::PTAR_KARB(voucherNumber(), f2Mode); }, "{||PTAR_KARB(PTSZAM,IIF(nKod==4,2,4))}"));
    setKey(F4, action([] { callOrSay("SZKAPCSTOR", {Value("P"), voucherNumber()}, "A bizonylathoz kapcsolt számlák (SZKAPCSTOR)"); },
                      "{||SZKAPCSTOR('P',PTSZAM)}"));
    setKey(F3, action([] { callOrSay("TSZLAKERES", {Value("P")}, "Az összerendelhető számlák (TSZLAKERES)"); },
                      "{||TSZLAKERES('P')}"));
    setKey(F7, action([] { PTARBNYSET(); }, "{||PTARBNYSET()}"));
    help += R_NYELV(",F3:Összerendelés,F4:Számla kapcs.törlés,F5:Számla,F6:Bizonylat nyomtatása,F7:Nyomtatás beállítás",
                    ",F3:Verbinden,F4:Verbindung löschen,F5:Rechnung,F6:Beleg drucken,F7:Druckeinstellungen",
                    ",F3:Connect,F4:Delete inv.connection,F5:Invoice,F6:Print voucher,F7:Print setup");
  }
  // 7. Modifying and deleting start on the last row.
  if (nKod < 4) start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
  // 8. The ledger posting items, where the installation has the hook.
  st.f12 = keyOf(F12);
  st.f12Saved = true;
  if (util::varValue("lFelad").logicalOr(false) && nKod == 4 && rt::functionExists("BBPBKonyv")) {
    setKey(F12, action([] { rt::callFunction("BBPBKonyv", {Value(2)}); }, "{||BBPBKonyv(2)}"));
    help += ",F12:Könyvelési tételek";
  }
  // 9. The job number in place of the signatories.
  if (callIfExists("MSZMEZOKELL_").logicalOr(false)) {
    auto& items = columns.asArray()->items;
    bool signatory = false;
    for (const Value& c : items) signatory = signatory || callsSignatory(c);
    if (signatory && items.size() >= 4) {
      items.resize(items.size() - 4);
      items.push_back(Value::array({Value("Munkaszám"), block([] { return Value(PTETMUNKAL()); }, "{||PTETMUNKAL()}"), Value("C")}));
    }
  }
  // 10. The voucher's PDF file and its suppliers, where the directories and the hooks are there.
  st.f11 = keyOf(F11);
  st.f11Saved = true;
  if (DIRVAN("pdfdirp") && rt::functionExists("PdfNez")) {
    setKey(F11, action([] {
      const std::string file = "pdfdirp\\P" + std::string(rt::ltrim(DATATOSTR(voucherNumber()))) + ".pdf";
      rt::callFunction("PdfNez", {Value(file)});
    }, "{||PdfNez('pdfdirp\\P'+LTrim(DATATOSTR(PTSZAM))+'.pdf')}"));
    help += ",F11:Bizonylat pdf megtekintése";
  }
  if (DIRVAN("pdfdirs") && rt::functionExists("SzallLst")) {
    setKey(F12, action([] { rt::callFunction("SzallLst", {Value(5), voucherNumber()}); }, "{||SzallLst(5,PTSZAM)}"));
    help += ",F12:Szállítók megtekintése";
  }
  // 11. The browse.
  table::workAreas().select(h->number());
  const Value win = Value::array({Value(0), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  const Value colours = colour2.isNil() ? Value::array({colour1}) : Value::array({colour1, colour2});
  const Value edits = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
  const Value title = TableDesc(desc).head().at(2);
  callOrSay("KODBROWSE", {desc, win, Value::array({title, Value(help), start}), columns, sums, Value(), Value(), colours, Value(),
                          Value(), Value(), enter, st.workArea, edits},
            "A pénztárbizonylatok listája");
  // 12. ListState gives everything back.
}

VAB_REGISTER(finance_closing_voucher_list) {
  rt::registerEntryPoint("PTAR_LST", [](rt::Args a) { return PTAR_LST(a[1]), Value(); }, 1, 1);
  rt::registerFunction("PBKKELL", [](rt::Args a) { return Value(PBKKELL(a[1])); }, 1, 1);
  rt::registerFunction("PTARBNYSET", [](rt::Args) { return PTARBNYSET(), Value(); }, 0, 0);
}

}  // namespace vab::finance::closing
