#include "sales/orders/header_form.h"

#include <algorithm>

#include "db/access/access.h"
#include "docstore/numbers.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/header_save.h"
#include "sales/orders/order_state.h"
#include "sales/variants/doc_helpers.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/sheet_columns.h"
#include "util/workarea_save.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;

namespace {

using lookup::common::block;
using lookup::common::check;

Value aGetVar() { return util::varValue("aGet"); }
Value var(const char* name) { return util::varValue(name); }
bool on(const char* sw) { return logicalIfExists(sw, {}, false); }

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}, Value shown = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def),
                       std::move(shown)});
}
Value explain(const Value& desc, const Value& field = Value(2), const Value& width = {}) {
  if (width.isNil()) return Value::array({desc, field});
  return Value::array({desc, field, Value(), width});
}
int fieldOf(const Value& s) { return static_cast<int>(doc::get(s, 1).numberOr(0)); }

int fieldPosHere(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldPos(name) : 0;
}

// The checks of the form's fields; each reads the form's values and the header form's private
// state by name, as the form's code blocks do.
bool siteValid() {
  const Value tphely = doc::descriptor("tphely");
  const Value picker = block([tphely] {
    return callIfExists("KODEDIT", {tphely, Value(1), Value(false),
                                    Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
  }, "{||KODEDIT(tphely,1,.F.,{1,1,23,45,,.T.,1,1})}");
  return logicalIfExists("KODELL", {tphely, picker, Value(true), Value(true)}, true) &&
         logicalIfExists("ILLSZEMELYELL", {doc::get(aGetVar(), 1)}, true);
}

// VEVOELLR(@aGet, @nJellAr, lRendGyujt, nJel): the price kind comes back into nJellAr.
bool customerValid(bool lAj, int nJel) {
  Value* price = rt::varRef("nJellAr");
  std::vector<Value> args{aGetVar(), price ? *price : Value(0), Value(!lAj), Value(nJel)};
  const Value ok = rt::callFunction("VEVOELLR", rt::Args(std::span<Value>(args)));
  if (price) *price = args[1];
  return ok.logicalOr(false);
}

bool customerField(bool lAj, int nJel) {
  if (!customerValid(lAj, nJel)) return false;
  if (!rt::callFunction("RFIZGEN", {aGetVar()}).logicalOr(false)) return false;
  if (!logicalIfExists("KAPCSNEV", {Value(6), Value(4), Value(doc::lastKey())}, true)) return false;
  if (logicalIfExists("MAGEREND", {}, false)) return logicalIfExists("VEVENG", {Value(false), Value(nJel)}, true);
  return true;
}

bool notAfterToday(const Value& d) { return !d.isDate() || d.asDate().empty() || d.asDate() <= rt::clock::today(); }

bool dateField(int nJel) {
  const Value a = aGetVar();
  if (!notAfterToday(doc::get(a, 3))) return false;
  if (nJel == 1 && !var("lHiDatum").logicalOr(true)) {
    provisionalNumber(a, doc::get(a, 3));
    rt::callFunction("RSZAMIR", {a, var("lAj")});
  }
  return true;
}

bool deadlineField(int nJel) {
  const Value a = aGetVar();
  if (nJel == 1 && var("lHiDatum").logicalOr(true)) {
    const Value d = doc::get(a, 8);
    if (d.isDate() && !d.asDate().empty()) {
      if (d.asDate().year() < rt::clock::today().year()) return false;
      provisionalNumber(a, d);
      rt::callFunction("RSZAMIR", {a, var("lAj")});
    }
  }
  return rt::callFunction("MRDATELL", {Value(nJel)}).logicalOr(true);
}

bool paymentValid() {
  const Value fizmod = doc::descriptor("fizmod");
  const Value picker = block([fizmod] {
    return callIfExists("KODEDIT", {fizmod, Value(1), Value(false), Value(1), callIfExists("FIZMFLDSPEC"), Value(),
                                    rt::publics::get("nFMMezo")});
  }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC(),,nFMMezo)}");
  return logicalIfExists("KODELL", {fizmod, picker, Value(false), Value(true), Value(), rt::publics::get("nFMMezo")}, true);
}

bool transportValid() {
  const Value a = aGetVar();
  return doc::get(a, 11).numberOr(0) >= 0 &&
         logicalIfExists("KODELLEDIT", {doc::descriptor("SZALLMOD"), Value(false), Value(false), Value(true)}, true);
}

Value termsBlock(bool entering) {
  return check([entering] { return rt::callFunction("SZERZFELTGEN", {doc::get(aGetVar(), 12), Value(entering)}).logicalOr(false); },
               entering ? "{||SZERZFELTGEN(aGet[12],.T.)}" : "{||SZERZFELTGEN(aGet[12],.F.)}");
}

Value siteDefault() {
  const Value site = RAKTKODGET();
  return site.isNumeric() ? site : Value(1);
}

// The twelve entries of the standard installation.
std::vector<Value> standardList(const OrderHeaderCtx& c) {
  const int nJel = c.nJel;
  const bool lAj = c.lAj;
  const bool lvozove = on("LVOZOVE");
  const Value parityValid =
      lvozove ? check([] { return logicalIfExists("KODELLEDIT", {doc::descriptor("SZALLIDO"), Value(true), Value(true), Value(true)}, true); },
                      "{||KODELLEDIT(SZALLIDO,.T.,.T.,.T.)}")
              : Value();
  const Value deadlineDefault = on("FOFADO") ? Value(rt::clock::today() + 10) : Value();
  return {
      spec(1, {}, check(siteValid, "{||KODELL(tphely,...).AND.ILLSZEMELYELL(aGet[1])}"), {}, explain(doc::descriptor("tphely"), Value(2), Value(20)),
           siteDefault()),
      spec(6, {}, check([lAj, nJel] { return customerField(lAj, nJel); },
                        "{||VEVOELLR(@aGet,@nJellAr,!lAj,nJel).AND.RFIZGEN(aGet).AND.KAPCSNEV(6,4,nKey).AND.(!MAGEREND().OR.VEVENG(.F.,nJel))}"),
           {}, explain(doc::descriptor("partner"))),
      spec(3, {}, check([nJel] { return dateField(nJel); }, "{||aGet[3]<=Date().AND.(nJel!=1.OR.lHiDatum.OR.SZLASZGEN(...))}"), {}, {},
           Value(rt::clock::today())),
      spec(4),
      spec(5),
      spec(8, {}, check([nJel] { return deadlineField(nJel); }, "{||(nJel!=1.OR.!lHiDatum.OR.RSZAMIR(aGet,lAj)).AND.MRDATELL(nJel)}"), {}, {},
           deadlineDefault),
      spec(7, {}, check([lAj, nJel] { return customerValid(lAj, nJel); }, "{||VEVOELLR(@aGet,@nJellAr,!lAj,nJel)}"), {},
           explain(doc::descriptor("partner"))),
      spec(9, {}, check(paymentValid, "{||KODELL(fizmod,...,nFMMezo)}"), Value("@!"), explain(doc::descriptor("fizmod"), rt::publics::get("nFMMezo"))),
      spec(10, {}, parityValid, lvozove ? Value("!") : Value()),
      spec(11, {}, check(transportValid, "{||aGet[11]>=0.AND.KODELLEDIT(SZALLMOD,.F.,.F.,.T.)}"), {}, explain(doc::descriptor("SZALLMOD"))),
      spec(12, termsBlock(true), termsBlock(false)),
      spec(13),
  };
}


}  // namespace

bool provisionalNumber(const Value& aGet, const Value& date) {
  // The number shows in the form's own number field (RSZAMIR): written at a row of the current
  // window it would land on the main window or over the form's labels.
  return lookup::SZLASZGEN(Value(1), aGet, Value(2), Value(2), date);
}

OrderHeaderForm buildOrderHeaderForm(const OrderHeaderCtx& c) {
  OrderHeaderForm form;
  std::vector<Value> list = standardList(c);
  if (const int p = fieldPosHere("RFENG"); p > 0)
    list.push_back(spec(p, {}, check([p] { return doc::get(aGetVar(), p).numberOr(0) >= 0; }, "{||aGet[RFENG]>=0}")));
  if (const int p = fieldPosHere("RFELADO"); p > 0) {
    if (logicalIfExists("VANDBFILE", {Value("dolgozo")}, false))
      list.push_back(spec(p, {}, check([] {
        return logicalIfExists("KODELLEDIT", {doc::descriptor("DOLGOZO"), Value(true), Value(false), Value(true)}, true);
      }, "{||KODELLEDIT(DOLGOZO,.T.,.F.,.T.)}"), {}, explain(doc::descriptor("DOLGOZO"))));
    else
      list.push_back(spec(p));
  }
  form.fields = Value::array(std::move(list));
  form.positions = Value::array();
  rt::callFunction("RFVNEVVALT", {form.fields});
  auto& items = form.fields.asArray()->items;
  const bool edit = c.nJel == 1 || c.nJel == 2;
  if (rt::publics::get("lAgExport").logicalOr(false) && (edit || c.currencyStored)) {
    const Value devFile = var("aDevFile");
    items.push_back(spec(15, check([] {
      Value* magyar = rt::varRef("lMagyarDev");
      Value flag = magyar ? *magyar : Value(false);
      std::vector<Value> args{doc::get(aGetVar(), 6), flag};
      const bool exp = rt::callFunction("LEXPVIZSG", rt::Args(std::span<Value>(args))).logicalOr(false);
      if (magyar) *magyar = args[1];
      rt::assignVar("lExp", Value(exp));
      return exp;
    }, "{||lExp:=LEXPVIZSG(aGet[6],@lMagyarDev)}"),
                         check([devFile] {
                           return logicalIfExists("KODELLEDIT", {devFile, Value(false), Value(var("lMagyarDev").logicalOr(false)), Value(true),
                                                                 Value(), Value::array({Value(1), Value(2), Value(3)})},
                                                  true);
                         }, "{||KODELLEDIT(aDevFile,.F.,lMagyarDev,.T.,,{1,2,3})}"),
                         Value("@!"), explain(devFile)));
    items.push_back(spec(16, check([] {
      const Value a = aGetVar();
      const bool had = logicalIfExists("DEVVANELL", {doc::get(a, 15), Value(16)}, true);
      return had && var("lExp").logicalOr(false) && !rt::isEmpty(doc::get(a, 15));
    }, "{||DEVVANELL(aGet[15],16).AND.lExp.AND.!Empty(aGet[15])}"),
                         check([] { return !rt::isEmpty(doc::get(aGetVar(), 16)); }, "{||!Empty(aGet[16])}")));
  }
  table::WorkArea* w = table::workAreas().currentArea();
  if (rt::publics::get("lJutalek").logicalOr(false) && !on("RIZEVAZIT") && w && w->fieldCount() > 16 && (edit || c.agentStored)) {
    const Value agents = doc::descriptor("ugynokok");
    items.push_back(spec(17, {}, check([agents] { return logicalIfExists("KODELLEDIT", {agents, Value(true), Value(true), Value(true)}, true); },
                                       "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"),
                         {}, explain(agents)));
    if (fieldPosHere("RJUTALEK") > 0)
      items.push_back(spec(18, check([] { return doc::get(aGetVar(), 17).numberOr(0) > 0; }, "{||aGet[17]>0}"),
                           check([] { return doc::get(aGetVar(), 18).numberOr(0) >= 0; }, "{||aGet[18]>=0}")));
  }
  if (!c.lAj && fieldPosHere("RAJSZAM") > 0)
    items.insert(items.begin() + std::min<size_t>(2, items.size()),
                 spec(19, {}, check([] { return rt::callFunction("AJELL", {aGetVar()}).logicalOr(false); }, "{||AJELL(aGet)}")));
  {
    std::vector<Value> args{form.fields, form.positions, Value(c.nJel), Value(c.lAj), var("lHiDatum")};
    rt::callFunction("RFVMEZOK", rt::Args(std::span<Value>(args)));
    if (Value* hi = rt::varRef("lHiDatum")) *hi = args[4];
  }
  if (!on("RIGEP")) items.push_back(spec(2, {}, {}, {}, {}, {}, Value(true)));
  return form;
}

void layoutOrderHeaderForm(OrderHeaderForm& form) {
  auto& fields = form.fields.asArray()->items;
  auto& pos = form.positions.asArray()->items;
  if (on("RIGEP")) {
    form.fejPlusSor = static_cast<int>(fields.size()) - 7;
    return;
  }
  if (pos.size() < fields.size()) pos.resize(fields.size());
  if (!on("NOPANUZI")) {
    const bool rifopezi = on("RIFOPEZI");
    for (size_t i = 0; i < fields.size(); ++i) {
      const int f = fieldOf(fields[i]);
      if (pos[i].isNil() && (f == 16 || (f == 18 && !rifopezi))) pos[i] = Value::array({Value(0), Value(50)});
    }
  }
  int n = 2;
  for (const Value& p : pos)
    if (p.isNil()) --n;
  // The display-only number goes to column 50 of the form's first row.
  pos.back() = Value::array({Value(n), Value(50)});
  form.fejPlusSor = -n;
}

namespace {

// One call of the form, from preparation to the closing steps.
struct HeaderRun {
  Value number;
  int nJel = 4;
  bool lAj = false;
  rt::PrivateScope scope;
  Value header, lines, save;
  bool locked = false, result = false, released = false;
  uint32_t noted = 0;
  int area = 0;
  OrderHeaderForm form;

  Value& priv(const char* name) { return *rt::varRef(name); }
  table::WorkArea* headerArea() { return table::workAreas().area(area); }
  bool run();
  bool lookUp(table::WorkArea& w);
};

void message(const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

bool HeaderRun::lookUp(table::WorkArea& w) {
  bool& hide = rt::currentTask().settings.deleted;
  const bool hid = hide;
  hide = false;
  bool found = !w.eof() && w.recNo() <= w.lastRec() && docstore::sameDocumentNumber(w.fieldGet(2), number);
  if (!found) found = w.seek(numberKey(w, number), false) && docstore::sameDocumentNumber(w.fieldGet(2), number);
  hide = hid;
  if (!found || w.deleted()) {
    message(rt::callFunction("R_WMG", {Value("3")}).stringOr(""));
    return false;
  }
  if (nJel == 2 || nJel == 3) {
    if (!logicalIfExists("ILLSZEMELYELL", {w.fieldGet(1), Value(true)}, true)) {
      message("Csak a saját kirendeltséghez tartozó bizonylatot módosíthatja !");
      return false;
    }
    locked = DB_IO(header, DBIO_RLOCK);
    if (!locked) return false;
  }
  return true;
}

bool HeaderRun::run() {
  auto& ws = table::workAreas();
  OrderFormState& st = orderFormState();
  const std::string notesTitle = std::string(25, ' ') + rt::callFunction("R_WMG", {Value("2")}).stringOr("") + std::string(25, ' ');
  Value window = Value::array({Value(0), Value(1), Value(13), Value(79), Value(), Value(true), Value(9), Value(1)});
  const Value rateModel = callIfExists("DEVTIP");
  header = doc::descriptor(lAj ? "rendfeja" : "rendfej");
  lines = doc::descriptor(lAj ? "rendteta" : "rendtet");
  if (!TableDesc::isDescriptor(header)) return false;
  const Value titles = doc::get(header, 2);
  const size_t count = titles.isArray() ? titles.asArray()->size() : 0;
  const Value aGet = scope.declare("aGet", Value::array(std::vector<Value>(count)));
  scope.declare("nOsszErtek", Value(0));
  scope.declare("nListaArOssz", Value(0));
  scope.declare("nTBRecMove", Value(0));
  scope.declare("cVevoAdosz", Value(""));
  scope.declare("nJel", Value(nJel));
  scope.declare("lAj", Value(lAj));
  scope.declare("nJellAr", Value(0));
  scope.declare("lHiDatum", Value(true));
  scope.declare("lExp", Value(false));
  scope.declare("lMagyarDev", Value(false));
  scope.declare("aDevFile", doc::descriptor(rateModel.numberOr(0) == 1 ? "deviza0" : "deviza"));
  scope.declare("DB_FEJ", header);
  if (logicalIfExists("ARCHIVNEM", {Value(nJel)}, false)) return false;
  // What a stopped station left of a save, a total or a deletion is finished first.
  if (nJel <= 3) {
    docstore::writeUnitsFinish(kOrderHeaderKind);
    docstore::changeUnitsFinish(kOrderTotalKind);
    docstore::changeUnitsFinish(kOrderDeleteKind);
  }
  st.sTetelek = Value();
  if (!DBSET(header, save, Value(1))) {
    DBREST(save);
    return false;
  }
  area = ws.current();
  table::WorkArea* w = ws.currentArea();
  const bool lHiDatum = w->fieldCount() >= 8 && w->fieldDef(8).type == 'D';
  priv("lHiDatum") = Value(lHiDatum);
  if (nJel >= 2 && !lookUp(*w)) {
    if (locked) DB_IO(header, DBIO_UNLOCK);
    DBREST(save);
    return false;
  }
  OrderHeaderCtx ctx;
  ctx.nJel = nJel;
  ctx.lAj = lAj;
  ctx.header = header;
  ctx.lHiDatum = lHiDatum;
  ctx.currencyStored = nJel >= 2 && !rt::isEmpty(w->fieldGet(15));
  ctx.agentStored = nJel >= 2 && w->fieldCount() >= 17 && !rt::isEmpty(w->fieldGet(17));
  form = buildOrderHeaderForm(ctx);
  callIfExists("AGETGEN", {header, form.fields, Value(nJel)});
  rt::callFunction("RFVELO", {Value(nJel), Value(lAj)});
  layoutOrderHeaderForm(form);
  st.sFejPlusSor = Value(form.fejPlusSor);
  auto& a = aGet.asArray()->items;
  if (nJel == 1) {
    if (!on("RIGEP")) {
      // Field 2's type and width are read from the last record, a deleted one too.
      bool& hide = rt::currentTask().settings.deleted;
      const bool hid = hide;
      hide = false;
      w->goBottom();
      provisionalNumber(aGet, Value(rt::clock::today()));
      hide = hid;
    }
    if (!on("ZAFATLINE") && !on("FOFADO") && !on("NOPANUZI") && !on("RIFOPEZI") && !on("FEZOFUZ") && w->fieldPos("RUZLETKOT") == 0 &&
        w->fieldCount() >= 10)
      a[9] = Value(rt::padr("Telephelyünk", static_cast<size_t>(w->fieldDef(10).len)));
    const Value recorder = var("nDolgKod");
    if (const int p = w->fieldPos("RFELADO"); p > 0 && !rt::isEmpty(recorder)) a[static_cast<size_t>(p - 1)] = recorder;
  } else if (!a.empty() && a.size() >= 2) {
    a[1] = w->fieldGet(2);
  }
  const Value keys = callIfExists("SAVSETK");
  const Value keyHelp = rt::callFunction("RFVGOMB", {Value(nJel), Value(lAj)});
  rt::callFunction("RFVABLAK", {window});
  const double desktop = callIfExists("APPDESKTOPY").numberOr(0);
  if (desktop > 768) {
    const double cell = callIfExists("DEF_FONTHEIGHT").numberOr(16);
    window.asArray()->items[0] = Value(static_cast<int>((desktop - 768) / (3 * (cell + 2))));
  }
  if ((nJel == 3 || nJel == 4) && logicalIfExists("KELLFADO", {}, true)) {
    const Value partner = doc::descriptor("partner");
    if (!partner.isNil() && DBFLDPOS(partner, Value("PADO")).numberOr(0) > 0)
      priv("cVevoAdosz") = callIfExists("KODKIF", {partner, doc::get(aGet, 7), DBFLDPOS(partner, Value("PADO")), Value(false)});
  }
  ws.select(area);
  noted = w->recNo();
  const std::string title = std::string(rt::rtrim(TableDesc(header).title())) +
                            doc::pick3(" adatok ", " daten ", " data ") + callIfExists("LMG", {Value(nJel), Value(true)}).stringOr("");
  const Value notesWidth = on("ZAFATLINE") ? Value(50) : on("RIGEP") ? Value(55) : Value();
  const Value answer = callIfExists("AGETINP", {header, window, Value::array({Value(title), keyHelp.isString() ? keyHelp : Value("")}), form.fields,
                                                Value(nJel), form.positions, Value(false),
                                                Value::array({Value(15), Value(1), Value(22), Value(76), Value(), Value(true), Value(3), Value(1)}),
                                                notesWidth, Value(notesTitle)});
  callIfExists("RESTSETK", {keys});
  ws.select(area);
  SaveCtx save3{header, lines, form.fields, nJel, lAj, area, locked, released, result};
  afterForm(save3, answer.numberOr(0) == 3);
  nJel = save3.nJel;
  locked = save3.locked;
  result = save3.result;
  // Closing.
  st.sTetelek = Value();
  ws.select(area);
  w = headerArea();
  if (locked && w) {
    DB_IO(header, DBIO_UNLOCK);
    if (nJel > 1)
      if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
  }
  auto& s = save.asArray()->items;
  if ((nJel == 3 || nJel == 4) && w && w->recNo() != noted && s.size() >= 4) s[3] = Value(static_cast<long long>(w->recNo()));
  const Value move = var("nTBRecMove");
  if (!rt::isEmpty(move) && !s.empty()) {
    table::WorkArea* caller = ws.area(static_cast<int>(s[0].numberOr(0)));
    std::string headAlias = w ? rt::upper(w->alias()) : std::string();
    if (const size_t at = headAlias.find("FEJ"); at != std::string::npos) headAlias.replace(at, 3, "TET");
    if (caller && rt::upper(caller->alias()) == headAlias && s.size() >= 2) s[1] = move;
  }
  DBREST(save);
  callIfExists("ABLAKZAR");
  return result;
}

}  // namespace

bool RENDFKARB(const Value& number, int nJel, bool lAj) {
  HeaderRun r;
  r.number = number;
  r.nJel = nJel;
  r.lAj = lAj;
  return r.run();
}

VAB_REGISTER(sales_order_header_form) {
  rt::registerFunction("RENDFKARB", [](rt::Args a) {
    return Value(RENDFKARB(a[1], static_cast<int>(a[2].numberOr(4)), a[3].logicalOr(false)));
  }, 1, 3);
}

}  // namespace vab::sales::orders
