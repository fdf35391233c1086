#include "purchase/supplier_orders/header_form.h"

#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "purchase/supplier_orders/header_save.h"
#include "purchase/supplier_orders/supplier_state.h"
#include "sales/helpers/variants.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using lookup::common::block;
using lookup::common::check;
namespace doc = sales::doc;

namespace {

Value aGetVar() { return util::varValue("aGet"); }
Value var(const char* name) { return util::varValue(name); }
Value num(int n) { return Value(n); }

Value spec(int field, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}) {
  return Value::array({Value(field), Value(), std::move(valid), std::move(picture), std::move(expl), std::move(def)});
}
Value explain(const Value& desc, const Value& field = Value(2)) { return Value::array({desc, field}); }
Value pickWindow() { return Value::array({num(1), num(1), num(23), num(45), Value(), Value(true), num(1), num(1)}); }

int fieldPosHere(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldPos(name) : 0;
}

// KODELL against a code table whose code must exist and may not be empty; its text is shown.
bool codeMustExist(const char* table, const Value& picker, const Value& textField = {}) {
  if (textField.isNil()) return logicalIfExists("KODELL", {doc::descriptor(table), picker, Value(false), Value(true)}, true);
  return logicalIfExists("KODELL", {doc::descriptor(table), picker, Value(false), Value(true), Value(), textField}, true);
}

Value codeEdit(const char* table, bool emptyOk, bool showText, const char* src) {
  return check([table, emptyOk, showText] {
    return logicalIfExists("KODELLEDIT", {doc::descriptor(table), Value(emptyOk), Value(showText), Value(true)}, true);
  }, src);
}

// The next number for the year of `date` into aGet[2], read from the last header (deleted ones
// count) without reserving it.
void provisionalNumber(int area, const Value& date) {
  auto& ws = table::workAreas();
  const int back = ws.current();
  ws.select(area);
  if (table::WorkArea* w = ws.currentArea()) {
    bool& hide = rt::currentTask().settings.deleted;
    const bool hid = hide;
    hide = false;
    const uint32_t rec = w->recNo();
    w->goBottom();
    lookup::SZLASZGEN(Value(1), aGetVar(), Value(2), Value(2), date, Value(7), Value(1));
    if (rec >= 1 && rec <= w->lastRec()) w->goTo(rec);
    hide = hid;
  }
  if (back > 0) ws.select(back);
}

// The delivery deadline of a new header: not before today; its year picks the counter, so the
// number is read again and shown.
bool deadlineValid(int nKod, int area) {
  if (nKod != 1) return true;
  const Value d = doc::get(aGetVar(), 7);
  if (!d.isDate() || d.asDate().empty() || d.asDate() < rt::clock::today()) return false;
  provisionalNumber(area, d);
  SRSZAMIR(aGetVar());
  return true;
}

bool dateValid() {
  const Value d = doc::get(aGetVar(), 3);
  return !d.isDate() || d.asDate().empty() || d.asDate() <= rt::clock::today();
}

std::vector<Value> baseEntries(int nKod, int area) {
  const Value siteValid = check([] {
    const Value tphely = doc::descriptor("tphely");
    const Value picker = block([tphely] { return callIfExists("KODEDIT", {tphely, num(1), Value(false), pickWindow()}); },
                              "{||KODEDIT(tphely,1,.F.,{1,1,23,45,NIL,.T.,1,1})}");
    return codeMustExist("tphely", picker);
  }, "{||KODELL(tphely,{||KODEDIT(tphely,1,.F.,{1,1,23,45,NIL,.T.,1,1})},.F.,.T.)}");
  const Value supplierValid = check([] {
    return logicalIfExists("SZALLELLP", {}, true) && logicalIfExists("KAPCSNEV", {num(6), num(4), Value(doc::lastKey())}, true);
  }, "{||SZALLELLP().AND.KAPCSNEV(6,4,LastKey())}");
  const Value paymentValid = check([] {
    const Value fizmod = doc::descriptor("fizmod");
    const Value field = rt::publics::get("nFMMezo");
    const Value picker = block([fizmod, field] {
      return callIfExists("KODEDIT", {fizmod, num(1), Value(false), num(1), callIfExists("FIZMFLDSPEC"), Value(), field});
    }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),NIL,nFMMezo)}");
    return codeMustExist("fizmod", picker, field);
  }, "{||KODELL(fizmod,...,nFMMezo)}");
  const Value transportValid = check([] {
    const Value szallmod = doc::descriptor("szallmod");
    const Value picker = block([szallmod] { return callIfExists("KODEDIT", {szallmod, num(1), Value(false), pickWindow()}); },
                               "{||KODEDIT(szallmod,1,.F.,{1,1,23,45,NIL,.T.,1,1})}");
    return codeMustExist("szallmod", picker);
  }, "{||KODELL(szallmod,...)}");
  return {
      spec(1, siteValid, {}, {}, callIfExists("RAKTARAJANL")),
      spec(6, supplierValid, {}, explain(doc::descriptor("partner"))),
      spec(3, check(dateValid, "{||aGet[3]<=Date()}"), {}, {}, Value(rt::clock::today())),
      spec(4),
      spec(7, check([nKod, area] { return deadlineValid(nKod, area); }, "{||nJel!=1.OR.(aGet[7]>=Date().AND.SRSZAMIR(aGet))}")),
      spec(8, paymentValid, Value("@!"), explain(doc::descriptor("fizmod"), rt::publics::get("nFMMezo"))),
      spec(9),
      spec(10, transportValid, {}, explain(doc::descriptor("szallmod"))),
      spec(11),
  };
}

// The optional fields the table has, in their order.
void optionalEntries(std::vector<Value>& list, int nKod) {
  if (const int p = fieldPosHere("SAZONOSIT"); p > 0) list.push_back(spec(p));
  if (const int p = fieldPosHere("SVIDAT"); p > 0) list.push_back(spec(p));
  if (const int p = fieldPosHere("SDEVIZA"); p > 0) {
    list.push_back(spec(p, check([] {
      Value devFile = var("aDevFile");
      if (devFile.isNil()) devFile = doc::descriptor("deviza");
      return logicalIfExists("KODELLEDIT", {devFile, Value(false), Value(true), Value(true), Value(), Value::array({num(1), num(2), num(3)})}, true);
    }, "{||KODELLEDIT(aDevFile,.F.,.T.,.T.,NIL,{1,2,3})}"), Value("@!"), explain(doc::descriptor("deviza"))));
  }
  if (const int p = fieldPosHere("SUGYNOK"); p > 0)
    list.push_back(spec(p, codeEdit("ugynokok", true, true, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"), {}, explain(doc::descriptor("ugynokok"))));
  if (const int p = fieldPosHere("SBMEGJ"); p > 0 && sales::variantOn("DEGANUZ")) list.push_back(spec(p));
  if (const int p = fieldPosHere("SFELADO"); p > 0) {
    if (logicalIfExists("VANDBFILE", {Value("dolgozo")}, false))
      list.push_back(spec(p, codeEdit("dolgozo", true, false, "{||KODELLEDIT(dolgozo,.T.,.F.,.T.)}"), {}, explain(doc::descriptor("dolgozo"))));
    else
      list.push_back(spec(p));
  }
  if (nKod == 2 && firmBegins("ZOKAVI")) {
    // Without a status table the status is entered unchecked.
    if (Value s; rt::findVar("srkesz", s))
      list.push_back(spec(12, codeEdit("srkesz", true, false, "{||KODELLEDIT(srkesz,.T.,.F.,.T.)}"), {}, explain(s)));
    else
      list.push_back(spec(12));
  }
}

}  // namespace

bool SRSZAMIR(const Value& aGet) {
  const Value special = form::objMember(form::OGETDATA(), "aSpeckod");
  if (special.isArray() && !special.asArray()->items.empty()) form::callObj(special.asArray()->at(1), "setData", {doc::get(aGet, 2)});
  return true;
}

HeaderFields buildHeaderFields(int nKod) {
  HeaderFields f;
  const int area = table::workAreas().current();
  std::vector<Value> list = baseEntries(nKod, area);
  optionalEntries(list, nKod);
  if (sales::variantOn("RIFOPEZI")) list.erase(list.begin() + 5, list.begin() + 8);
  list.push_back(Value::array({num(2), Value(), Value(), Value(), Value(), Value(), Value(true)}));
  f.aFieldVez = Value::array(std::move(list));
  std::vector<Value> address;
  if (const int p = fieldPosHere("SSZIRSZAM"); p > 0 && sales::variantOn("BUSUT"))
    for (int k = 0; k < 5; ++k) address.push_back(Value::array({num(p + k)}));
  f.aFieldVez1 = Value::array(std::move(address));
  return f;
}

void layoutHeaderFields(HeaderFields& f) {
  auto& list = f.aFieldVez.asArray()->items;
  if (sales::variantOn("FOFADO") && list.size() >= 7) list.erase(list.begin() + 6);
  const int n = static_cast<int>(list.size());
  std::vector<Value> pos(list.size());
  // The number beside the first entries, at column 53.
  pos.back() = Value::array({num(2 - n), num(53)});
  f.positions = Value::array(std::move(pos));
  f.nFejSorKorr = n - 2;
}

namespace {

// One visit of one header.
struct HeaderRun {
  Value number;
  int nKod = 4;
  bool lAj = false;
  bool run();
};

bool HeaderRun::run() {
  auto& ws = table::workAreas();
  const std::string notesTitle = std::string(25, ' ') + rt::callFunction("R_WMG", {Value("2")}).stringOr("") + std::string(25, ' ');
  Value window = Value::array({num(0), num(1), num(13), num(79), Value(), Value(true), num(9), num(1)});
  rt::PrivateScope scope;
  const Value srendfej = doc::descriptor("srendfej");
  const Value titles = TableDesc::isDescriptor(srendfej) ? doc::get(srendfej, 2) : Value();
  scope.declare("aGet", Value::array(std::vector<Value>(titles.isArray() ? titles.asArray()->size() : 0)));
  scope.declare("nTBRecMove", Value());
  if (logicalIfExists("ARCHIVNEM", {Value(nKod)}, false)) return false;
  const Value header = doc::descriptor(lAj ? "srendfja" : "srendfej");
  const Value items = doc::descriptor(lAj ? "srendtta" : "srendtet");
  if (!TableDesc::isDescriptor(header) || !TableDesc::isDescriptor(items)) return false;
  // What a stopped station left of a save or a deletion is finished first.
  if (nKod <= 3) {
    docstore::writeUnitsFinish(kSupplierHeaderKind);
    docstore::changeUnitsFinish(kSupplierDeleteKind);
  }
  Value save, areaNo;
  if (!DBSET(header, save, Value(1), &areaNo)) {
    DBREST(save);
    return false;
  }
  const int area = ws.current();
  table::WorkArea* w = ws.currentArea();
  // The optional fields lie beyond the descriptor's titles: aGet holds every field of the table.
  if (auto& a = aGetVar().asArray()->items; a.size() < static_cast<size_t>(w->fieldCount())) a.resize(static_cast<size_t>(w->fieldCount()));
  HeaderFields f = buildHeaderFields(nKod);
  bool locked = false;
  if (nKod >= 2) {
    bool found = !w->eof() && w->recNo() <= w->lastRec() && docstore::sameDocumentNumber(w->fieldGet(2), number);
    if (!found) {
      const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(w->fieldDef(2).len))) : number;
      found = w->seek(key, false) && docstore::sameDocumentNumber(w->fieldGet(2), number);
    }
    if (!found || w->deleted()) {
      callIfExists("RMESSAGEBOX", {Value(), Value(lookup::HMG(1)), rt::callFunction("R_WMG", {Value("3")})});
      DBREST(save);
      return false;
    }
    if (nKod == 2 || nKod == 3) {
      locked = DB_IO(header, DBIO_RLOCK);
      if (!locked) {
        DBREST(save);
        return false;
      }
    }
  }
  callIfExists("AGETGEN", {header, f.aFieldVez, Value(nKod), num(44)});
  if (f.aFieldVez1.asArray()->size() > 0) callIfExists("AGETGEN", {header, f.aFieldVez1, Value(nKod), num(44), Value(true)});
  layoutHeaderFields(f);
  supplierFormState().nFejSorKorr = f.nFejSorKorr;
  const Value keys = callIfExists("SAVSETK");
  std::string extraHelp;
  auto lRet1 = std::make_shared<Value>();
  if (f.aFieldVez1.asArray()->size() > 0) {
    extraHelp = ",F4:Szállítási cím";
    const Value address = f.aFieldVez1;
    const int mode = nKod;
    lookup::common::setKey(lookup::common::F4, block([lRet1, header, mode, address] {
      *lRet1 = rt::callFunction("RSZCIM", {header, Value(mode), address});
      return *lRet1;
    }, "{||lRet1:=RSzCim(DB_FEJ,nJel,aFieldVez1)}"));
  }
  const Value aGet = aGetVar();
  auto& a = aGet.asArray()->items;
  if (nKod == 1) provisionalNumber(area, Value(rt::clock::today()));
  else if (a.size() >= 2) a[1] = w->fieldGet(2);
  if (const double desktop = callIfExists("APPDESKTOPY").numberOr(0); desktop > 768) {
    const double cell = callIfExists("DEF_FONTHEIGHT").numberOr(16);
    window.asArray()->items[0] = num(static_cast<int>((desktop - 768) / (3 * (cell + 2))));
  }
  ws.select(area);
  const uint32_t noted = w->recNo();
  const std::string title = std::string(rt::rtrim(TableDesc(header).title())) + doc::pick3(" adatok ", " daten ", " data ") +
                            callIfExists("LMG", {Value(nKod), Value(true)}).stringOr("");
  const Value answer = callIfExists(
      "AGETINP", {header, window, Value::array({Value(title), Value(extraHelp)}), f.aFieldVez, Value(nKod), f.positions, Value(false),
                  Value::array({num(15), num(1), num(22), num(76), Value(), Value(true), num(3), num(1)}), num(44), Value(notesTitle)});
  callIfExists("RESTSETK", {keys});
  ws.select(area);
  const bool accepted = answer.numberOr(0) == 3;
  HeaderSave hs{header, items, lAj, area, f.aFieldVez, f.aFieldVez1, !rt::isEmpty(*lRet1)};
  bool result = false, released = true;
  if (nKod == 1 && accepted) {
    result = storeNewHeader(hs, locked);
    released = !result;
  } else if (nKod == 2 && accepted) {
    result = storeChangedHeader(hs);
    released = false;
  } else if (nKod == 3) {
    if (rt::callFunction("SRTETKARB", {doc::get(aGet, 2), num(3), num(1), Value(lAj)}).numberOr(0) != 0)
      result = deleteOrder(hs, doc::get(aGet, 2));
  } else if (nKod == 4) {
    result = true;
  }
  if (released) callIfExists("AGETMEGJR");
  if (result) {
    // A new order's item browse opens on its first item, ready for entry.
    if (nKod == 1)
      if (gui::Window::topWindowOf(rt::currentTask())) {
        gui::postKey(rt::currentTask(), gui::key::Right);
        gui::postKey(rt::currentTask(), gui::key::Enter);
      }
    if (nKod != 3) rt::callFunction("SRTETKARB", {doc::get(aGet, 2), Value(nKod), num(1), Value(lAj)});
  }
  // After the items: the item browse is what moves the header table or names the item visited.
  ws.select(area);
  w = ws.currentArea();
  auto& s = save.asArray()->items;
  if ((nKod == 3 || nKod == 4) && w->recNo() != noted && s.size() >= 4) s[3] = Value(static_cast<long long>(w->recNo()));
  if (const Value move = var("nTBRecMove"); !rt::isEmpty(move) && s.size() >= 2) {
    table::WorkArea* caller = ws.area(static_cast<int>(s[0].numberOr(0)));
    std::string itemAlias = rt::upper(w->alias());
    if (const size_t at = itemAlias.find("FEJ"); at != std::string::npos) itemAlias.replace(at, 3, "TET");
    if (caller && rt::upper(caller->alias()) == itemAlias) s[1] = move;
  }
  ws.select(area);
  if (locked) DB_IO(header, DBIO_UNLOCK);
  DBREST(save);
  callIfExists("ABLAKZAR");
  // A stored header is offered for print; one that was not stored is not.
  if ((nKod == 1 || nKod == 2) && accepted && result) {
    const std::string question = std::string(lAj ? doc::pick3("Az ajánlatkérést", "Das Angebot", "Shall the offer")
                                                 : doc::pick3("A megrendelést", "Die Bestellung", "Shall the order")) +
                                 doc::pick3(" kinyomtatja ?", " drucken ?", " be printed ?");
    const std::string reply = rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
    if (!reply.empty() && std::string("IYJ").find(reply[0]) != std::string::npos)
      rt::callFunction("SLEVELPH", {doc::get(aGet, 2), Value(true), Value(lAj)});
  }
  return result;
}

}  // namespace

bool SRENDFKARB(const Value& nRendSzam, int nKod, const Value& lAj) {
  HeaderRun r;
  r.number = nRendSzam;
  r.nKod = nKod;
  r.lAj = lAj.logicalOr(false);
  return r.run();
}

void SRENDFEJFELV(const Value& lAj) {
  while (SRENDFKARB(Value(0), 1, Value(lAj.logicalOr(false)))) {
  }
}

VAB_REGISTER(purchase_supplier_header_form) {
  rt::registerFunction("SRENDFKARB", [](rt::Args a) {
    return Value(SRENDFKARB(a[1], static_cast<int>(a[2].numberOr(4)), a[3]));
  }, 1, 3);
  rt::registerFunction("SRSZAMIR", [](rt::Args a) { return Value(SRSZAMIR(a[1])); }, 1, 1);
  rt::registerEntryPoint("SRENDFEJFELV", [](rt::Args a) { SRENDFEJFELV(a[1]); return Value(); }, 0, 1);
}

}  // namespace vab::purchase::supplier_orders
