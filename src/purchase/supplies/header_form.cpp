#include "purchase/supplies/header_form.h"

#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "purchase/supplies/header_checks.h"
#include "purchase/supplies/open_order_rows.h"
#include "purchase/supplies/supply_state.h"
#include "purchase/supplies/supply_store.h"
#include "purchase/supplies/work_copies.h"
#include "sales/invoices/order_link.h"
#include "ui/entry/refusal_note.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using lookup::common::check;
namespace doc = sales::doc;

namespace {

constexpr const char* kCredit = "Visszáru";

Value num(int n) { return Value(n); }
Value aGetVar() { return util::varValue("aGet"); }
Value elem(int n) { return doc::get(aGetVar(), n); }
void say(const Value& title, const Value& text) { callIfExists("RMESSAGEBOX", {Value(), title, text}); }

// {field, WHEN, VALID, picture, text beside, default, display-only}
Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}, Value special = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def), std::move(special)});
}
Value beside(const char* desc) { return Value::array({doc::descriptor(desc), num(2)}); }

Value codeMustExist(const char* desc, std::vector<Value> extra, const char* src) {
  return check([desc, extra] {
    std::vector<Value> args{doc::descriptor(desc), Value(false), Value(false), Value(true)};
    args.insert(args.end(), extra.begin(), extra.end());
    return logicalIfExists("KODELLEDIT", std::move(args), true);
  }, src);
}

}  // namespace

std::string BSZ_WMG(const std::string& c) {
  struct Text {
    const char *code, *hu, *de, *en;
  };
  static const Text texts[] = {
      {"1", "Szállító adat ", "Liefersch.daten ", "Waybill data"},
      {"2", "Szállító megjegyzések", "Lieferschein Bemerkungen", "Waybill notes"},
      {"3", "Nemlétező szállító szám", "Falsche Lieferscheinnummer", "Wrong waybill nr."},
      {"4", "A keresett szállító száma:", "Welche Lieferscheinnummer?", "Waybill to search for:"},
      {"5", "Szállító leválogatás", "Lieferscheinselektion", "Waybill selections"},
      {"6", "STORNIROZOTT SZÁLLÍTÓ", "Stornierte Lieferschein", "Deleted waybill"},
      {"7", ". Számú szállító", ". Lieferschein", " nr waybill"},
      {"8", "Már nem módosíthatja !", "Nicht mehr modifizierbar!", "Not editable any more !"},
      {"9", "NYOMTATOTT SZÁLLÍTÓ", "Lieferschein schon gedruckt", "Printed waybill"},
  };
  const int lang = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  for (const Text& t : texts)
    if (c == t.code) return lang == 1 ? t.hu : lang == 2 ? t.de : lang == 3 ? t.en : "";
  return "";
}

HeaderFields buildHeaderFields(int nJel, int area) {
  table::WorkArea* w = table::workAreas().area(area);
  const int nSzlafej = area;
  std::vector<Value> list;
  std::vector<Value> pos;
  const Value siteValid = check([] {
    return logicalIfExists("KODELLEDIT", {doc::descriptor("tphely"), Value(false), Value(false), Value(true)}, true) &&
           logicalIfExists("TELEPJO", {}, true);
  }, "{||KODELLEDIT(tphely,.F.,.F.,.T.).AND.TELEPJO()}");
  list.push_back(spec(1, check([] { return logicalIfExists("CEGTPHELL", {}, true); }, "{||CEGTPHELL()}"), siteValid, {}, beside("tphely"),
                      rt::publics::get("nTphKod"), nJel == 1 ? Value() : Value(false)));
  list.push_back(spec(5, {}, check([] { return SZALLELL(aGetVar()); }, "{||SZALLELL(aGet)}"), {}, beside("partner")));
  list.push_back(spec(3, check([] { return !doc::creditNote(); }, "{||!lJovair}"),
                      check([nJel, nSzlafej] { return VOLTBSZ(Value(nJel), Value(nSzlafej)); }, "{||VOLTBSZ(nJel,nSzlafej)}")));
  list.push_back(spec(4, {}, check([nJel] { return deliveryDateValid(nJel); }, "{||aGet[4]>=Date()-600.AND.SZLASZGENB(...).AND.NAPDELL(aGet[4])}"),
                      {}, {}, Value(rt::clock::today())));
  if (const int p = w ? w->fieldPos("BRENDSZAM") : 0; p > 0) {
    list.push_back(spec(p, {}, check([p] {
      if (!rt::isEmpty(elem(p))) return true;
      entry::refusalNote("A rendelésszámot meg kell adni !");
      return false;
    }, "{||!Empty(aGet[nRendPos])}")));
    list.push_back(spec(p + 1, {}, check([p] {
      callIfExists("PBSZERELL", {elem(p + 1), elem(5)});
      return true;  // the contract check accepts every value
    }, "{||PBSZERELL(GetVar(),aGet[5]),.T.}")));
  }
  list.push_back(spec(6, {}, codeMustExist("deviza", {Value(), Value::array({num(1), num(2), num(3), num(4)})},
                                           "{||KODELLEDIT(deviza,.F.,.F.,.T.,NIL,{1,2,3,4})}"),
                      Value("@!"), beside("deviza"), Value("HUF")));
  list.push_back(spec(7, check([] { return DSZELL() && DSZSET(); }, "{||DSZELL().AND.DSZSET()}"), check(rateValid, "{||aGet[7]>0}")));
  list.push_back(spec(8, {}, check(dueDateValid, "{||DATELL2(aGet[4],aGet[8])}")));
  list.push_back(spec(10));
  pos.resize(list.size());
  const Value level = rt::publics::get("nIllKulcs");
  if (const int p = w ? w->fieldPos("BROGZDAT") : 0; p > 0 && nJel == 4 && level.isNumeric() && level.asNumber() == 9) {
    list.push_back(spec(p));
    pos.emplace_back();
    list.push_back(spec(w->fieldPos("BROGZKOD") > 0 ? w->fieldPos("BROGZKOD") : p + 1));
    pos.push_back(Value::array({num(0), num(35)}));
  }
  list.push_back(spec(2, {}, {}, {}, {}, {}, Value(true)));
  // The number goes back to the first entry's row: as many rows up as the entries that take a
  // row of their own, the number counted among them.
  int ownRows = 1;
  for (const Value& p : pos)
    if (p.isNil()) ++ownRows;
  pos.push_back(Value::array({num(2 - ownRows), num(48)}));
  HeaderFields f;
  f.list = Value::array(std::move(list));
  f.positions = Value::array(std::move(pos));
  f.rowOffset = ownRows - 2;
  return f;
}

namespace {

// One visit of one supply.
struct HeaderRun {
  Value number;
  int nJel = 4;
  bool run();
};

bool HeaderRun::run() {
  auto& ws = table::workAreas();
  const Value real = doc::descriptor("bszfej");
  if (!TableDesc::isDescriptor(real)) return false;
  const std::string notesTitle = std::string(25, ' ') + doc::pick3("Számla megjegyzések", "Rechnungsbemerkungen", "Invoice notes") + std::string(25, ' ');
  Value window = Value::array({num(0), num(4), num(9), num(73), Value(), Value(true), num(9), num(1)});
  const Value notesWindow = Value::array({num(15), num(1), num(22), num(76), Value(), Value(true), num(3), num(1)});
  rt::PrivateScope scope;
  const Value titles = doc::get(real, 2);
  scope.declare("aGet", Value::array(std::vector<Value>(titles.isArray() ? titles.asArray()->size() : 0)));
  scope.declare("nTBRecMove", Value());
  if (!rt::varExists("lJovair")) scope.declare("lJovair", Value(false));
  if (nJel == 1 && !CSAK1PROC(Value("BSZKARB"))) return false;
  const Value tphely = doc::descriptor("tphely");
  const bool siteOpen = TableDesc::isDescriptor(tphely) && ws.areaOf(TableDesc(tphely).alias()) > 0;
  if (logicalIfExists("ARCHIVNEM", {Value(nJel)}, false)) return false;
  Value save, areaNo;
  if (!DBSET(real, save, Value(1), &areaNo)) {
    DBREST(save);
    return false;
  }
  const int area = ws.current();
  table::WorkArea* w = ws.currentArea();
  SupplyEntryState& rows = supplyEntryState();
  rows.aSzRendTet = Value::array({});
  rows.aSzRendRec = Value::array({});
  // aGet holds every field of the table, the optional ones beyond the descriptor's titles too.
  const Value aGet = aGetVar();
  if (auto& a = aGet.asArray()->items; a.size() < static_cast<size_t>(w->fieldCount())) a.resize(static_cast<size_t>(w->fieldCount()));
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  const auto refuse = [&] {
    ws.select(area);
    DBREST(save);
    hide = hid;
    return false;
  };
  const bool priceCorrection = nJel > 4;
  if (priceCorrection) nJel = 4;
  bool locked = false;
  if (nJel >= 2) {
    const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(w->fieldDef(2).len))) : number;
    if (!w->seek(key, false)) {
      say(Value(lookup::HMG(1)), Value(doc::pick3("Nemlétező számlaszám", "Falsche Rechnungsnummer", "Bad invoice nr.")));
      return refuse();
    }
    if (nJel <= 3 && !logicalIfExists("NAPDELL", {w->fieldGet(4), w->fieldGet(2), num(5)}, true)) return refuse();
    if (nJel == 2 && w->fieldGet(11).numberOr(0) > 0) {
      say(Value(BSZ_WMG("9")), Value(BSZ_WMG("8")));
      return refuse();
    }
    if (nJel <= 3 && w->deleted()) {
      say(Value(BSZ_WMG("6")), Value(BSZ_WMG("8")));
      return refuse();
    }
    if (nJel <= 3) {
      locked = DB_IO(real, DBIO_RLOCK);
      if (!locked) return refuse();
    }
  }
  HeaderFields f = buildHeaderFields(nJel, area);
  // The item entry and the price correction open their windows under this form.
  supplyEntryState().headerRows = f.rowOffset;
  callIfExists("AGETGEN", {real, f.list, Value(nJel), num(20)});
  auto& a = aGet.asArray()->items;
  int workArea = 0;
  std::string workAlias;
  Value work;
  if (nJel == 1) {
    w->goBottom();
    a[3] = Value(rt::clock::today());
    SZLASZGENB(num(1), aGet, num(2), num(2), Value(rt::clock::today()), num(4), num(1));
    if (doc::creditNote()) a[2] = Value(rt::padr(kCredit, static_cast<size_t>(w->fieldDef(3).len)));
    hide = true;
    if (BSZLA_FILE(true).empty()) return refuse();
    work = createWorkCopy(real, area, "BSZFEJ", &workArea);
    if (work.isNil()) {
      BSZERASE("BSZFEJ");
      return refuse();
    }
    workAlias = rt::upper(ws.area(workArea)->alias());
    // The entering task's own: every other window goes on reading the real header table.
    scope.declare("bszfej", work);
  } else {
    a[1] = w->fieldGet(2);
    rt::assignVar("lJovair", Value(doc::startsWith(doc::get(aGet, 3), kCredit)));
  }
  if (const double desktop = callIfExists("APPDESKTOPY").numberOr(0); desktop > 768) {
    const double cell = callIfExists("DEF_FONTHEIGHT").numberOr(16);
    window.asArray()->items[0] = num(static_cast<int>((desktop - 768) / (3 * (cell + 2))));
  }
  ws.select(area);
  const uint32_t noted = w->recNo();
  if (nJel == 1) ws.select(workArea);
  const Value answer = callIfExists("AGETINP", {nJel == 1 ? work : real, window, Value(TableDesc(real).title()), f.list, Value(nJel),
                                                f.positions, Value(false), notesWindow, num(20), Value(notesTitle)});
  if (const Value deviza = doc::descriptor("deviza"); TableDesc::isDescriptor(deviza) && ws.areaOf(TableDesc(deviza).alias()) > 0)
    DB_IO(deviza, DBIO_CLOSE);
  if (!siteOpen && TableDesc::isDescriptor(tphely) && ws.areaOf(TableDesc(tphely).alias()) > 0) DB_IO(tphely, DBIO_CLOSE);
  const bool accepted = answer.numberOr(0) == 3;
  bool result = false, written = false;
  if ((nJel == 1 || nJel == 2) && accepted) {
    const Value target = nJel == 1 ? work : real;
    ws.select(nJel == 1 ? workArea : area);
    const bool held = nJel == 1 ? DB_IO(work, DBIO_APPEND) : locked;
    if (held) {
      callIfExists("AGETFELD", {f.list, Value(nJel)});
      written = true;
      table::WorkArea* t = ws.currentArea();
      t->fieldPut(2, doc::get(aGet, 2));
      const Value recorder = rt::publics::get("nRogz");
      if (const int p = t->fieldPos("BROGZDAT"); p > 0 && !rt::isEmpty(recorder)) {
        if (nJel == 1 || rt::isEmpty(t->fieldGet(p))) t->fieldPut(p, Value(rt::clock::today()));
        if (const int q = t->fieldPos("BROGZKOD"); q > 0 && (nJel == 1 || rt::isEmpty(t->fieldGet(q)))) t->fieldPut(q, recorder);
      }
      DB_IO(target, DBIO_COMMIT);
      result = true;
    }
  } else if (nJel == 3) {
    bool allowed = true;
    if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
      // With lots kept, a supply whose lots were drawn on stays; without the lot check nothing
      // is deleted.
      if (rt::functionExists("BSZSTORNOOK")) {
        allowed = rt::callFunction("BSZSTORNOOK", {util::varValue("lJovair")}).logicalOr(false);
      } else {
        util::callOrSay("BSZSTORNOOK", {}, doc::pick3("A szállítmány tételeinek felhasználás-ellenőrzése (BSZSTORNOOK)",
                                                      "Die Verbrauchsprüfung der Lieferung (BSZSTORNOOK)",
                                                      "The usage check of the supply's lots (BSZSTORNOOK)"));
        allowed = false;
      }
    }
    if (allowed) {
      const Value first = util::callOrSay("BSZTETKARB", {doc::get(aGet, 2), num(3)},
                                          doc::pick3("A beszállítás tételei", "Die Einlieferungsposten", "The supply's items"));
      ws.select(area);
      if (first.numberOr(0) != 0 && deleteSupply(doc::get(aGet, 2)) == SupplyOutcome::Written) {
        result = true;
        rt::assignVar("lTorolt", Value(true));
      }
    }
  } else if (nJel == 4) {
    result = true;
  }
  if (!written) callIfExists("AGETMEGJR");
  if (result && (nJel == 1 || nJel == 4)) {
    if (priceCorrection)
      util::callOrSay("BSZTETMOD", {doc::get(aGet, 2), num(f.rowOffset)}, doc::pick3("Az egységár-javítás", "Die Einzelpreiskorrektur", "The unit-price correction"));
    else
      util::callOrSay("BSZTETKARB", {doc::get(aGet, 2), Value(nJel)},
                      doc::pick3("A beszállítás tételei", "Die Einlieferungsposten", "The supply's items"));
  }
  // The item entry erases the work copies whichever way the entry ends; a copy still open here
  // (an entry that did not reach it) goes now, and its letter with it.
  if (nJel == 1) {
    if (table::WorkArea* wc = ws.area(workArea); wc && rt::upper(wc->alias()) == workAlias) {
      ws.close(workArea);
      BSZERASE("BSZFEJ");
    }
    rt::assignVar("bszfej", real);
  }
  ws.select(area);
  w = ws.currentArea();
  if (locked) DB_IO(real, DBIO_UNLOCK);
  callIfExists("ABLAKZAR");
  auto& s = save.asArray()->items;
  if ((nJel == 3 || nJel == 4) && w->recNo() != noted && s.size() >= 4) s[3] = Value(static_cast<long long>(w->recNo()));
  if (const Value move = util::varValue("nTBRecMove"); !rt::isEmpty(move) && s.size() >= 2) {
    table::WorkArea* caller = ws.area(static_cast<int>(s[0].numberOr(0)));
    std::string itemAlias = rt::upper(w->alias());
    if (const size_t at = itemAlias.find("FEJ"); at != std::string::npos) itemAlias.replace(at, 3, "TET");
    if (caller && rt::upper(caller->alias()) == itemAlias) s[1] = move;
  }
  DBREST(save);
  hide = hid;
  return result;
}

}  // namespace

bool BSZKARB(const Value& number, int nJel) {
  VAB_PROC("BSZKARB");
  HeaderRun r;
  r.number = number;
  r.nJel = nJel;
  return r.run();
}

void BSFFELV(const Value& lCreditNote, const Value& lGross) {
  VAB_PROC("BSFFELV");
  rt::PrivateScope scope;
  scope.declare("lJovair", Value(lCreditNote.logicalOr(false)));
  scope.declare("lBrutto", Value(lGross.logicalOr(false)));
  while (BSZKARB(Value(0), 1)) {
  }
}

void BSZFMOD(const Value& nMode) {
  VAB_PROC("BSZFMOD");
  util::callOrSay("BSZLST", {nMode}, doc::pick3("A beszállítások listája", "Die Einlieferungsliste", "The incoming-supply list"));
}

VAB_REGISTER(purchase_supply_header_form) {
  using rt::Args;
  // A third argument some lists pass is ignored.
  rt::registerFunction("BSZKARB", [](Args a) { return Value(BSZKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 1, 3);
  rt::registerEntryPoint("BSFFELV", [](Args a) { BSFFELV(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerEntryPoint("BSZFMOD", [](Args a) { BSZFMOD(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("BSZ_WMG", [](Args a) { return Value(BSZ_WMG(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::purchase::supplies
