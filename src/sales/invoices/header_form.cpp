#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/invoices/customer_check.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/due_date.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/header_rules.h"
#include "sales/invoices/order_link.h"
#include "sales/lines/header_checks.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;

namespace {

using lookup::common::block;
using lookup::common::check;

Value aGetVar() { return util::varValue("aGet"); }
Value var(const char* name) { return util::varValue(name); }
bool logical(const Value& v) { return v.logicalOr(false); }

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {}, Value special = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def),
                       std::move(special)});
}
Value explain(const char* desc, const Value& field = Value(2)) { return Value::array({doc::descriptor(desc), field}); }

int fieldOf(const Value& s) { return static_cast<int>(doc::get(s, 1).numberOr(0)); }
void setItem(const Value& s, int n, const Value& v) {
  auto& items = s.asArray()->items;
  if (items.size() < static_cast<size_t>(n)) items.resize(static_cast<size_t>(n));
  items[static_cast<size_t>(n - 1)] = v;
}

std::string firmName() { return rt::upper(rt::publics::get("FelhNev").stringOr("")); }

// The rules several fields share.
bool siteCheck() {
  const Value tphely = doc::descriptor("tphely");
  const Value picker = block([tphely] {
    return callIfExists("KODEDIT", {tphely, Value(1), Value(false),
                                    Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)})});
  }, "{||KODEDIT(tphely,1,.F.,{1,1,23,45,,.T.,1,1})}");
  return logicalIfExists("KODELL", {tphely, picker, Value(false), Value(true)}, true) && logicalIfExists("TELEPJO", {}, true);
}

bool modeCheck() {
  const Value fizmod = doc::descriptor("fizmod");
  const Value picker = block([fizmod] {
    return callIfExists("KODEDIT", {fizmod, Value(1), Value(false), Value(1), callIfExists("FIZMFLDSPEC")});
  }, "{||KODEDIT(fizmod,1,.F.,1,FIZMFLDSPEC())}");
  return logicalIfExists("KODELL", {fizmod, picker, Value(false), Value(true), rt::publics::get("nFMMezo")}, true);
}

bool customerCheck(bool payer, bool shortForm) {
  Value* price = rt::varRef("nJellAr");
  Value local;
  Value& p = price ? *price : local;
  const bool rendGyujt = logical(var("lRendGyujt"));
  if (payer) return VEVOELL(aGetVar(), p, false, true, shortForm ? Value(true) : Value());
  return VEVOELL(aGetVar(), p, rendGyujt, false, shortForm ? Value(true) : Value()) && SZFIZGEN(aGetVar());
}

// The currency field: its WHEN asks whether the document is an export one (lExp, lMagyarDev),
// its VALID checks the currency code.
Value currencySpec(const Value& expl, bool required = false) {
  return spec(19, check([] {
    Value* magyar = rt::varRef("lMagyarDev");
    Value local(false);
    const bool exp = LEXPVIZSG(doc::get(aGetVar(), 5), magyar ? magyar : &local);
    rt::assignVar("lExp", Value(exp));
    return exp;
  }, "{||lExp:=LEXPVIZSG(aGet[5],@lMagyarDev)}"),
            check([required] {
              return logicalIfExists("KODELLEDIT", {doc::descriptor("deviza"), Value(false), Value(!required && logical(var("lMagyarDev"))),
                                                    Value(true), Value(), Value::array({Value(1), Value(2), Value(3), Value(4)})},
                                     true);
            }, required ? "{||KODELLEDIT(deviza,.F.,.F.,.T.,,{1,2,3,4})}" : "{||KODELLEDIT(deviza,.F.,lMagyarDev,.T.,,{1,2,3,4})}"),
            Value("@!"), expl);
}

// The rate field's WHEN: whether the rate may be entered (DEVSZELL), then its keys (DSZSETK).
Value rateWhen() { return check([] { return DEVSZELL(var("lExp")) && logicalIfExists("DSZSETK", {}, true); }, "{||DEVSZELL(lExp).AND.DSZSETK()}"); }

bool dateValid(const Value& d) { return logicalIfExists("DATELL1", {d}, true); }
bool napdell(const Value& d) { return logicalIfExists("NAPDELL", {d}, true); }
bool renumber(int nJel) {
  const Value aGet = aGetVar();
  return sales::lines::documentNumber()({Value(nJel), aGet, Value(1), Value(1), doc::get(aGet, 2), Value(2), Value(1)});
}

// A refused date leaves nothing of itself behind: the number drawn for its year, the invoice
// date pulled up to it and the due date worked out from it go back to what they were. The
// entry counts a date typed back to the value it started with as unchanged, so the next date
// would not put them right again.
bool dateRule(int nJel, const std::function<bool(const Value&)>& rule) {
  const Value a = aGetVar();
  const int slots[] = {1, 3, 4};
  Value before[3];
  for (int i = 0; i < 3; ++i) before[i] = doc::get(a, slots[i]);
  if (rule(a)) return true;
  bool renumbered = false;
  for (int i = 0; i < 3; ++i) {
    if (rt::valuesEqual(doc::get(a, slots[i]), before[i], true)) continue;
    doc::set(a, slots[i], before[i]);
    renumbered = renumbered || slots[i] == 1;
  }
  if (renumbered && nJel == 1) SZSZAMIR(a, Value(nJel));
  return false;
}

Value dueNotBefore(int days) {
  return check([days] {
    const Value d = doc::get(aGetVar(), 4);
    return d.isDate() && !d.asDate().empty() && d.asDate() >= rt::clock::today() - days;
  }, "{||aGet[4]>=Date()-" + std::to_string(days) + "}");
}

Value siteDefault() {
  const Value site = rt::publics::get("nTphKod");
  return site.isNumeric() ? site : Value(0);
}

Value notCredit() { return check([] { return !doc::creditNote(); }, "{||!lJovair}"); }
Value advanceRef() { return check([] { return logicalIfExists("ELOLEGELL", {}, true); }, "{||ELOLEGELL()}"); }
Value cashBuyer() { return check([] { return logicalIfExists("KPVEVOELL", {}, true); }, "{||KPVEVOELL()}"); }
Value orderCheck() { return check([] { return RENDELL(aGetVar()); }, "{||RENDELL(aGet)}"); }
Value modeValid(bool withDue) {
  return check([withDue] { return modeCheck() && (!withDue || FIZHATGEN(aGetVar())); }, "{||KODELL(fizmod,...).AND.FIZHATGEN(aGet)}");
}

std::vector<Value> ordinaryList(const HeaderFormCtx& c) {
  const int nJel = c.nJel;
  return {
      spec(23, check([] { return logicalIfExists("CEGTPHELL", {}, true); }, "{||CEGTPHELL()}"),
           check(siteCheck, "{||KODELL(tphely,...).AND.TELEPJO()}"), {}, explain("tphely"), siteDefault(),
           nJel == 1 ? Value() : Value(false)),
      spec(5, {}, check([] { return customerCheck(false, false); }, "{||VEVOELL(@aGet,@nJellAr,lRendGyujt).AND.SZFIZGEN(aGet)}"), {},
           explain("partner")),
      spec(22, {}, orderCheck()),
      spec(7, notCredit(), advanceRef()),
      spec(6, {}, check([] { return customerCheck(true, false); }, "{||VEVOELL(@aGet,@nJellAr,,.T.)}"), {}, explain("partner")),
      spec(10, {}, modeValid(true), Value("@!"), explain("fizmod", rt::publics::get("nFMMezo"))),
      spec(2, {}, check([nJel] {
             return dateRule(nJel, [nJel](const Value& a) {
               if (!dateValid(doc::get(a, 2))) return false;
               if (nJel == 1) {
                 renumber(nJel);
                 FIZHATGEN(a, Value(1));
                 SZSZAMIR(a, Value(nJel));
               }
               return napdell(doc::get(a, 2));
             });
           }, "{||DATELL1(aGet[2]).AND.SZLASZGEN1(...).AND.FIZHATGEN(aGet,1).AND.SZSZAMIR(aGet,nJel).AND.NAPDELL(aGet[2])}"),
           {}, {}, Value(rt::clock::today())),
      spec(3, {}, check([] { return logicalIfExists("DATELLS", {doc::get(aGetVar(), 3)}, true); }, "{||DATELLS(aGet[3])}"), {}, {},
           Value(rt::clock::today())),
      spec(4, {}, dueNotBefore(30)),
      spec(9, {}, {}, Value("@!")),
      spec(17, {}, cashBuyer()),
  };
}

std::vector<Value> handNumberedList() {
  return {
      spec(1, {}, check([] { return logicalIfExists("NINCSSZLA", {doc::get(aGetVar(), 1)}, true); }, "{||NINCSSZLA(aGet[1])}"),
           Value("@!"), block([] { return callIfExists("UTKPSZLA"); }, "{||UTKPSZLA()}")),
      spec(5, {}, check([] { return customerCheck(false, false); }, "{||VEVOELL(@aGet,@nJellAr,lRendGyujt).AND.SZFIZGEN(aGet)}"), {},
           explain("partner")),
      spec(22, {}, orderCheck()),
      spec(7, notCredit(), advanceRef()),
      spec(6, {}, check([] { return customerCheck(true, false); }, "{||VEVOELL(@aGet,@nJellAr,,.T.)}"), {}, explain("partner")),
      spec(10, {}, modeValid(true), Value("@!"), explain("fizmod", rt::publics::get("nFMMezo")), Value("KP ")),
      spec(2, {}, check([] {
             return dateRule(0, [](const Value& a) {
               if (!dateValid(doc::get(a, 2))) return false;
               FIZHATGEN(a, Value(1));
               return napdell(doc::get(a, 2));
             });
           }, "{||DATELL1(aGet[2]).AND.FIZHATGEN(aGet,1).AND.NAPDELL(aGet[2])}"),
           {}, {}, Value(rt::clock::today())),
      spec(3, {}, check([] { return logicalIfExists("DATELLS", {doc::get(aGetVar(), 3)}, true); }, "{||DATELLS(aGet[3])}"), {}, {},
           Value(rt::clock::today())),
      spec(4, {}, dueNotBefore(90)),
      spec(17, {}, cashBuyer()),
  };
}

std::vector<Value> deliveryList(const HeaderFormCtx& c) {
  const int nJel = c.nJel;
  return {
      spec(23, check([] {
             const Value site = rt::publics::get("nTphKod");
             return rt::isEmpty(site) || site.numberOr(0) == 2 || site.numberOr(0) == 3;
           }, "{||Empty(nTphKod).OR.nTphKod=2.OR.nTphKod=3}"),
           check(siteCheck, "{||KODELL(tphely,...).AND.TELEPJO()}"), {}, explain("tphely"), siteDefault(),
           nJel == 1 ? Value() : Value(false)),
      spec(5, {}, check([] { return customerCheck(false, true); }, "{||VEVOELL(@aGet,@nJellAr,lRendGyujt,,.T.).AND.SZFIZGEN(aGet)}"), {},
           explain("partner")),
      spec(22, {}, orderCheck()),
      spec(7, notCredit(), advanceRef()),
      spec(6, {}, check([] { return customerCheck(true, true); }, "{||VEVOELL(@aGet,@nJellAr,,.T.,.T.)}"), {}, explain("partner")),
      spec(2, {}, check([nJel] {
             return dateRule(nJel, [nJel](const Value& a) {
               if (!dateValid(doc::get(a, 2))) return false;
               renumber(nJel);
               if (!napdell(doc::get(a, 2))) return false;
               return SZSZAMIR(a, Value(nJel));
             });
           }, "{||DATELL1(aGet[2]).AND.SZLASZGEN1(...).AND.NAPDELL(aGet[2]).AND.SZSZAMIR(aGet,nJel)}"),
           {}, {}, Value(rt::clock::today())),
      spec(10, {}, modeValid(false), Value("@!"), explain("fizmod", rt::publics::get("nFMMezo"))),
      spec(9, {}, {}, Value("@!")),
      spec(17, {}, cashBuyer()),
  };
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::vector<std::string> parseFieldNames(std::string_view text) {
  std::vector<std::string> names;
  std::string_view rest = rt::alltrim(text);
  if (rest.empty()) return names;
  for (;;) {
    rest = rt::alltrim(rest);
    if (rest.empty() || (rest[0] != '\'' && rest[0] != '"')) return {};
    const char q = rest[0];
    const size_t end = rest.find(q, 1);
    if (end == std::string_view::npos) return {};
    const std::string name(rt::alltrim(rest.substr(1, end - 1)));
    if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
      return {};
    names.push_back(rt::upper(name));
    rest = rt::alltrim(rest.substr(end + 1));
    if (rest.empty()) return names;
    if (rest[0] != ',') return {};
    rest.remove_prefix(1);
  }
}

HeaderForm buildHeaderForm(const HeaderFormCtx& c) {
  HeaderForm form;
  std::vector<Value> list = c.delivery ? deliveryList(c) : c.keziSzam ? handNumberedList() : ordinaryList(c);
  table::WorkArea* w = table::workAreas().currentArea();
  auto fieldName = [w](int n) { return w && n >= 1 && n <= w->fieldCount() ? rt::upper(w->fieldName(n)) : std::string(); };
  auto pos = [w](const char* name) { return w ? w->fieldPos(name) : 0; };

  // 1. The clerk's own choice of fields.
  if (const std::string found = FILEPATH("KSZLAPAR.TXT"); !found.empty()) {
    const std::string file = rt::resolveTaskPath(found);
    const std::string content = readAll(file);
    if (rt::alltrim(content).empty()) {
      std::string names;
      for (const Value& s : list) names += (names.empty() ? "'" : ",'") + fieldName(fieldOf(s)) + "'";
      // Written whole in its place; a link planted there is refused and named.
      if (std::string error; !rt::writeFileReplacing(file, names, &error))
        util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(error)});
    } else if (const auto names = parseFieldNames(content); !names.empty()) {
      form.rendGyujt = false;
      std::vector<Value> chosen;
      for (const std::string& n : names) {
        const int p = pos(n.c_str());
        for (const Value& s : list)
          if (p > 0 && fieldOf(s) == p) {
            chosen.push_back(s);
            if (n == "RENDSZAM") form.rendGyujt = true;
            break;
          }
      }
      list = std::move(chosen);
    } else {
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("KSZLAPAR.TXT: hibás mezőlista, az alap képernyő érvényes.")});
    }
  }
  // 2. The reference field's picture.
  const int refLen = w && w->fieldCount() >= 7 ? w->fieldDef(7).len : 20;
  for (const Value& s : list)
    if (fieldOf(s) == 7) setItem(s, 4, Value("!" + std::string(static_cast<size_t>(std::max(refLen - 1, 0)), 'X')));
  // 3. The header discount in place of the bank account.
  if (const int disc = pos("SZFENG"); disc > 0) {
    bool replaced = false;
    for (const Value& s : list)
      if (!replaced && fieldOf(s) == 9) {
        setItem(s, 1, Value(disc));
        setItem(s, 4, Value());
        replaced = true;
      }
    if (!replaced) list.push_back(spec(disc));
  }
  // 4. Agent.
  if (const int agent = pos("SZUGYNOK"); agent > 0 && w->fieldCount() > 25 && !FILEPATH("UGYNOKOK.DBF").empty())
    list.push_back(spec(agent, {}, check([] {
      return logicalIfExists("KODELLEDIT", {doc::descriptor("ugynokok"), Value(true), Value(true), Value(true)}, true);
    }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"), {}, explain("ugynokok")));
  // 5. Delivery mode.
  if (const int mode = pos("SZSZALLMOD"); mode > 0)
    list.push_back(spec(mode, {}, check([] {
      return logicalIfExists("KODELLEDIT", {doc::descriptor("szallmod"), Value(false), Value(true), Value(true)}, true);
    }, "{||KODELLEDIT(szallmod,.F.,.T.,.T.)}"), {}, explain("szallmod")));
  // 6. Currency and rate.
  if (VANFILE("DEVIZAS.TXT")) {
    list.push_back(currencySpec({}));
    if (!c.delivery)
      list.push_back(spec(20, rateWhen(),
                          check([] { return !rt::isEmpty(callIfExists("GETVAR")); }, "{||!Empty(GETVAR())}")));
  }
  // 7. Cash buyer's name.
  if (const int kp = pos("SZKPVEVO"); kp > 0 && (firmName().starts_with("MUROKA") || VANFILE("KPVEVO.TXT"))) {
    rt::assignVar("nKpPos", Value(kp));
    for (size_t i = 4; i < list.size(); ++i)
      if (fieldOf(list[i]) == 17) setItem(list[i], 3, Value());
    list.push_back(spec(kp, check([] {
      const Value a = aGetVar();
      return (doc::startsWith(doc::get(a, 10), "KP") || doc::startsWith(doc::get(a, 10), "UT")) &&
             !logicalIfExists("NEMKPVEVO", {doc::get(a, 5)}, true);
    }, "{||(aGet[10]='KP'.OR.aGet[10]='UT').AND.!NEMKPVEVO(aGet[5])}"),
                        check([kp] { return logicalIfExists("KPVEVOELL", {Value(kp)}, true); }, "{||KPVEVOELL(nKpPos)}")));
  }
  // 8. Contract number.
  if (const int contract = pos("SZERZSZAM"); contract > 0)
    list.push_back(spec(contract, check([] { return logicalIfExists("TERMFIZMOD", {doc::get(aGetVar(), 10)}, false); }, "{||TERMFIZMOD(aGet[10])}"),
                        check([] {
                          const Value r = callIfExists("PSZERELL", {callIfExists("GETVAR")});
                          return r.isLogical() ? r.asLogical() : true;
                        }, "{||PSZERELL(GETVAR())}")));
  // 9. The document number, shown apart.
  list.push_back(spec(1, {}, {}, {}, {}, {}, Value(true)));
  form.fields = Value::array(std::move(list));
  return form;
}

void finishHeaderFields(const HeaderFormCtx& c, HeaderForm& form) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 17) return;
  const int limit = rt::upper(rt::publics::get("FelhNev").stringOr("")).starts_with("NEPO") ? 60 : 50;
  (void)c;
  if (w->fieldDef(17).len <= limit) return;
  for (const Value& s : form.fields.asArray()->items)
    if (fieldOf(s) == 17) setItem(s, 4, Value("@S50"));
}

void layoutHeaderForm(const HeaderFormCtx& c, HeaderForm& form) {
  auto& items = form.fields.asArray()->items;
  std::vector<Value> pos(items.size());
  auto at40 = [] { return Value::array({Value(0), Value(40)}); };
  if ((c.nJel == 3 || c.nJel == 4) && c.hasDueDate && items.size() > 11) {
    pos[7] = at40();
    if (items.size() > 12) pos[9] = at40();
    for (size_t i = 9; i < items.size(); ++i)
      if (fieldOf(items[i]) == 20) {
        std::swap(items[i], items[i - 1]);
        pos[i - 1] = at40();
        break;
      }
  }
  int count = 2;
  for (size_t i = 1; i + 1 < items.size(); ++i)
    if (pos[i].isNil()) ++count;
  // The number stands beside the last row (a row offset of 0), at column 48 on a delivery note:
  // a new one asked for as such, or a stored document without due date. An offset of the row
  // count would put it that many rows below the last, outside the window sized to the rows.
  const bool deliveryLayout = !c.hasDueDate;
  if (!pos.empty()) pos.back() = Value::array({Value(0), Value(deliveryLayout ? 48 : 50)});
  docState().nFejSor = -count;
  form.positions = Value::array(std::move(pos));
}

Value convertedInvoiceFields(bool currency, bool lSzamlaEmpty) {
  std::vector<Value> list{
      spec(1),
      spec(23, {}, {}, {}, block([lSzamlaEmpty] {
             return Value(logicalIfExists("SZSZAMIR", {aGetVar(), Value(), Value(lSzamlaEmpty)}, true));
           }, "{||SZSZAMIR(aGet,,Empty(lSzamla))}")),
      spec(5, {}, {}, {}, explain("partner")),
      spec(22),
      spec(7, {}, advanceRef()),
      spec(6, {}, {}, {}, explain("partner")),
      spec(10, {}, modeValid(true), Value("@!"), explain("fizmod", rt::publics::get("nFMMezo"))),
      spec(2, {}, check([] { return dateValid(doc::get(aGetVar(), 2)) && FIZHATGEN(aGetVar()); }, "{||DATELL1(aGet[2]).AND.FIZHATGEN(aGet)}")),
      spec(3, {}, check([] {
             const Value a = aGetVar();
             const Value perf = doc::get(a, 2), inv = doc::get(a, 3);
             if (!logicalIfExists("DATELLS", {inv}, true)) return false;
             return (perf.isDate() && perf.asDate() > rt::clock::today()) || (inv.isDate() && perf.isDate() && inv.asDate() >= perf.asDate());
           }, "{||DATELLS(aGet[3]).AND.(aGet[2]>Date().OR.aGet[3]>=aGet[2])}"),
           {}, {}, Value(rt::clock::today())),
      spec(4, {}, check([] {
             const Value a = aGetVar();
             const Value perf = doc::get(a, 2), inv = doc::get(a, 3), due = doc::get(a, 4);
             if (!due.isDate() || due.asDate().empty() || due.asDate() < rt::clock::today() - 30) return false;
             return (perf.isDate() && perf.asDate() > rt::clock::today()) || (inv.isDate() && due.asDate() >= inv.asDate());
           }, "{||aGet[4]>=Date()-30.AND.(aGet[2]>Date().OR.aGet[4]>=aGet[3])}")),
      spec(9, {}, {}, Value("@!")),
      spec(17),
  };
  if (currency) {
    list.push_back(currencySpec(explain("deviza")));
    list.push_back(spec(20, rateWhen(),
                        check([] { return !rt::isEmpty(doc::get(aGetVar(), 20)); }, "{||!Empty(aGet[20])}")));
  }
  return Value::array(std::move(list));
}

Value deliveryNoteInvoiceFields(bool currency) {
  const Value shown(1);
  std::vector<Value> list{
      spec(23, {}, {}, {}, {}, {}, shown),
      spec(5, {}, {}, {}, explain("partner"), {}, shown),
      spec(22, {}, {}, {}, {}, {}, shown),
      spec(2, {}, {}, {}, {}, {}, shown),
      spec(6, {}, {}, {}, explain("partner"), {}, shown),
      spec(10, {}, modeValid(true), Value("@!"), explain("fizmod", rt::publics::get("nFMMezo"))),
      spec(7, {}, advanceRef(), {}, {}, {}, shown),
      spec(3, {}, check([] {
             const Value a = aGetVar();
             const Value perf = doc::get(a, 2), inv = doc::get(a, 3);
             return logicalIfExists("DATELLS", {inv}, true) && inv.isDate() && !inv.asDate().empty() &&
                    (!perf.isDate() || inv.asDate() >= perf.asDate());
           }, "{||DATELLS(aGet[3]).AND.aGet[3]>=aGet[2]}"),
           {}, {}, Value(rt::clock::today())),
      spec(4, {}, check([] {
             const Value a = aGetVar();
             const Value inv = doc::get(a, 3), due = doc::get(a, 4);
             return due.isDate() && !due.asDate().empty() && due.asDate() >= rt::clock::today() - 30 &&
                    (!inv.isDate() || due.asDate() >= inv.asDate());
           }, "{||aGet[4]>=Date()-30.AND.aGet[4]>=aGet[3]}")),
      spec(9, {}, {}, Value("@!")),
      spec(17),
  };
  if (currency) {
    list.push_back(currencySpec({}, true));
    list.push_back(spec(20, check([] { return logical(var("lExp")) && logicalIfExists("DSZSETK", {}, true); }, "{||lExp.AND.DSZSETK()}"),
                        check([] { return !rt::isEmpty(doc::get(aGetVar(), 20)); }, "{||!Empty(aGet[20])}")));
  }
  list.push_back(spec(1, {}, {}, {}, {}, {}, Value(true)));
  return Value::array(std::move(list));
}

}  // namespace vab::sales
