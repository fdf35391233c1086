#include "sales/orders/header_variants.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoices/order_link.h"
#include "sales/orders/customer_check.h"
#include "sales/orders/delivery_address.h"
#include "sales/orders/header_checks.h"
#include "sales/orders/offer_pick.h"
#include "sales/orders/terms_pick.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/sheet_columns.h"
#include "util/value_text.h"

namespace vab::sales::orders {

using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using lookup::common::block;
using lookup::common::check;

namespace {

// What the variants keep between the building of one form and its save.
struct VariantState {
  int nGetLen = 0;          // aGet's length before the three shelf values
  Value shelfStored;        // the shelf field as the record held it
  int route = 0;            // the route number kept in the parity field
  Value addressFields;      // the delivery-address list, NIL without one
  bool addressAccepted = false;  // the last delivery-address form was accepted
  bool repeatPrevious = false;   // F4: repeat the customer's previous order
};

rt::PerTask<VariantState>& states() {
  static rt::PerTask<VariantState> m;
  return m;
}
VariantState& st() { return states().mine(); }

Value aGetVar() { return util::varValue("aGet"); }
Value get(int n) { return doc::get(aGetVar(), n); }
bool on(const char* name) { return variantOn(name); }
double num(int n) { return get(n).numberOr(0); }

// The header table's field position by name: the form's DB_FEJ, else the table it stands on.
int fieldPos(const char* name) {
  const Value fej = util::varValue("DB_FEJ");
  if (TableDesc::isDescriptor(fej)) return static_cast<int>(DBFLDPOS(fej, Value(name)).numberOr(0));
  const table::WorkArea* w = table::workAreas().currentArea();
  return w ? w->fieldPos(name) : 0;
}

Value headerDesc() {
  const Value fej = util::varValue("DB_FEJ");
  if (TableDesc::isDescriptor(fej)) return fej;
  const table::WorkArea* w = table::workAreas().currentArea();
  return w ? doc::descriptor(rt::lower(w->alias()).c_str()) : Value();
}

Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}, Value def = {},
           Value shownOnly = {}) {
  return Value::array({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl), std::move(def),
                       std::move(shownOnly)});
}
Value explain(const char* desc, const Value& field = Value(2)) { return Value::array({doc::descriptor(desc), field}); }
Value pos(int r, int c, bool third = false) {
  return third ? Value::array({Value(r), Value(c), Value(true)}) : Value::array({Value(r), Value(c)});
}

int fieldOf(const Value& s) { return static_cast<int>(doc::get(s, 1).numberOr(0)); }
std::vector<Value>& items(const Value& a) { return a.asArray()->items; }

// The entry of field n in the list (NIL when none).
Value entryOf(const Value& fields, int n) {
  for (const Value& e : items(fields))
    if (fieldOf(e) == n) return e;
  return {};
}

// An optional code table of an installation: checked when its file is there, else only what
// the entry asks of the value itself.
bool optionalCode(const char* table, bool emptyOk) {
  const Value desc = doc::descriptor(table);
  if (desc.isNil() || !logicalIfExists("VANDBFILE", {Value(table)}, false)) return true;
  return logicalIfExists("KODELLEDIT", {desc, Value(true), Value(emptyOk), Value(true)}, true);
}
bool code(const char* table, bool emptyOk) {
  const Value desc = doc::descriptor(table);
  if (desc.isNil()) return true;
  return logicalIfExists("KODELLEDIT", {desc, Value(true), Value(emptyOk), Value(true)}, true);
}
Value codeExplain(const char* table) {
  return doc::descriptor(table).isNil() ? Value() : explain(table);
}

bool notAfterToday(int n) {
  const Value d = get(n);
  return !d.isDate() || d.asDate().empty() || !(rt::clock::today() < d.asDate());
}
bool blankOrI(int n) {
  const std::string s(rt::alltrim(get(n).stringOr("")));
  return s.empty() || s == "I";
}
bool weekRange(int n) { return num(n) >= 1 && num(n) <= 53; }
bool recentOrEmpty(int n) {
  const Value d = get(n);
  return !d.isDate() || d.asDate().empty() || rt::clock::today() - 150 < d.asDate();
}
Value nonNegative(int n) {
  return check([n] { return num(n) >= 0; }, "{||aGet[" + std::to_string(n) + "]>=0}");
}
Value notEmpty(int n) {
  return check([n] { return !rt::isEmpty(get(n)); }, "{||!Empty(aGet[" + std::to_string(n) + "])}");
}

// The customer entry's own check chain, as the standard list runs it.
bool customerChain(int nJel, bool lAj, bool zafat) {
  Value* price = rt::varRef("nJellAr");
  Value local(0);
  Value& p = price ? *price : local;
  if (!VEVOELLR(aGetVar(), p, !lAj, nJel) || !RFIZGEN(aGetVar())) return false;
  if (!zafat && !logicalIfExists("KAPCSNEV", {Value(6), Value(4), Value(doc::lastKey())}, true)) return false;
  if (logicalIfExists("MAGEREND", {}, false) && !logicalIfExists("VEVENG", {Value(false), Value(nJel)}, true)) return false;
  return true;
}

// A value of aGet beyond the table's fields, as an entry that is not bound to a field.
Value extraEntry(const char* title, int element, char type, const char* name, const char* picture) {
  const Value data = lookup::common::blockArgs([element](rt::Args a) {
    const Value aGet = aGetVar();
    if (a.count() >= 1 && !a[1].isNil() && aGet.isArray() && static_cast<int>(aGet.asArray()->size()) >= element)
      aGet.asArray()->items[static_cast<size_t>(element - 1)] = a[1];
    return doc::get(aGet, element);
  }, "{|x|RGET(" + std::to_string(element) + ",x)}");
  return Value::array({Value::array({Value(title), data, Value(std::string(1, type)), Value(element), Value(name)}), Value(),
                       check([] { return true; }, "{||.T.}"), Value(picture)});
}

void setList(const Value& fields, std::vector<Value> list) { items(fields) = std::move(list); }
void setPositions(const Value& positions, std::vector<Value> list) {
  if (positions.isArray()) items(positions) = std::move(list);
}
// Grows the position list to the field list.
void fitPositions(const Value& fields, const Value& positions) {
  if (!positions.isArray()) return;
  auto& p = items(positions);
  if (p.size() < items(fields).size()) p.resize(items(fields).size());
}
void appendEntry(const Value& fields, const Value& positions, const Value& entry, const Value& at = {}) {
  fitPositions(fields, positions);
  items(fields).push_back(entry);
  if (positions.isArray()) items(positions).push_back(at);
}
void insertEntry(const Value& fields, const Value& positions, size_t index1, const Value& entry, const Value& at = {}) {
  fitPositions(fields, positions);
  auto& f = items(fields);
  f.insert(f.begin() + static_cast<std::ptrdiff_t>(std::min(index1 - 1, f.size())), entry);
  if (positions.isArray()) {
    auto& p = items(positions);
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(std::min(index1 - 1, p.size())), at);
  }
}
void cutTo(const Value& fields, const Value& positions, size_t n) {
  fitPositions(fields, positions);
  if (items(fields).size() > n) items(fields).resize(n);
  if (positions.isArray() && items(positions).size() > n) items(positions).resize(n);
}
void removeAt(const Value& fields, const Value& positions, size_t index1) {
  fitPositions(fields, positions);
  auto& f = items(fields);
  if (index1 < 1 || index1 > f.size()) return;
  f.erase(f.begin() + static_cast<std::ptrdiff_t>(index1 - 1));
  if (positions.isArray() && index1 <= items(positions).size())
    items(positions).erase(items(positions).begin() + static_cast<std::ptrdiff_t>(index1 - 1));
}

void zafatline(const Value& fields, const Value& positions, int nJel, bool lAj) {
  const Value customer = spec(6, {}, check([nJel, lAj] { return customerChain(nJel, lAj, true); },
                                           "{||VEVOELLR(@aGet,@nJellAr,!lAj,nJel).AND.RFIZGEN(aGet).AND.(!MAGEREND().OR.VEVENG(.F.,nJel))}"),
                              {}, explain("partner"));
  const Value date = spec(3, {}, check([nJel] {
    if (rt::isEmpty(get(3)) || !notAfterToday(3)) return false;
    if (nJel == 1) {
      callIfExists("SZLASZGEN", {Value(nJel), aGetVar(), Value(2), Value(2), get(3)});
      callIfExists("RSZAMIR", {aGetVar()});
    }
    return true;
  }, "{||!Empty(aGet[3]).AND.aGet[3]<=Date().AND.(nJel<>1.OR.SZLASZGEN(nJel,aGet,2,2,aGet[3],3,1))}"));
  const Value deadline = spec(8, {}, check([] {
    const Value d = get(8);
    return !d.isDate() || d.asDate().empty() || !(rt::clock::today() + 100 < d.asDate());
  }, "{||aGet[8]-Date()<=100}"));
  const Value week39 = spec(39, {}, check([nJel] { return weekRange(39) && SZHETELL(nJel, 39, false); },
                                         "{||aGet[39]>=1.AND.aGet[39]<=53.AND.SZHETELL(nJel,39)}"));
  const Value week20 = spec(20, {}, check([nJel] {
    return weekRange(20) && SZHETELL(nJel, 20, true) && (nJel == 1 || logicalIfExists("ZASETHET", {}, true));
  }, "{||aGet[20]>=1.AND.aGet[20]<=53.AND.SZHETELL(nJel,20,.T.).AND.(nJel==1.OR.ZASETHET())}"));
  auto coded = [](int n, const char* table, bool emptyOk, const char* picture) {
    return spec(n, {}, check([n, table, emptyOk] { return (emptyOk || !rt::isEmpty(get(n))) && optionalCode(table, emptyOk); },
                             std::string("{||KODELLEDIT(") + table + ",.T.," + (emptyOk ? ".T." : ".F.") + ",.T.)}"),
                Value(picture), codeExplain(table));
  };
  const Value agent = spec(17, {}, check([] { return !rt::isEmpty(get(17)) && code("ugynokok", false); },
                                        "{||KODELLEDIT(ugynokok,.T.,.F.,.T.)}"),
                           {}, codeExplain("ugynokok"));
  const Value cost = check([] { return num(25) >= 0 && ZAKOLTSON(true); }, "{||aGet[25]>=0.AND.ZAKOLTSON(.T.)}");
  const Value cost26 = check([] { return num(26) >= 0 && ZAKOLTSON(true); }, "{||aGet[26]>=0.AND.ZAKOLTSON(.T.)}");
  std::vector<Value> f = {
      spec(5, {}, notEmpty(5)),
      customer,
      date,
      week39,
      deadline,
      week20,
      agent,
      coded(21, "ugyl_tip", false, "@!"),
      coded(35, "szkhely", false, "@!"),
      spec(22, {}, nonNegative(22)),
      spec(38, {}, nonNegative(38)),
      spec(40, {}, nonNegative(40)),
      spec(23, {}, nonNegative(23)),
      spec(25, {}, cost),
      spec(26, check([] { return num(25) > 0; }, "{||aGet[25]>0}"), cost26),
      spec(24, check([] { return ZAKOLTSON(false); }, "{||ZAKOLTSON(.F.)}"), nonNegative(24)),
      spec(29, {}, check([] { return recentOrEmpty(29); }, "{||Empty(aGet[29]).OR.aGet[29]>Date()-150}")),
      spec(33, {}, check([] { return blankOrI(33); }, "{||aGet[33]$\" I\"}"), Value("!")),
      spec(34, check([] { return rt::alltrim(get(33).stringOr("")) == "I"; }, "{||aGet[33]==\"I\"}"),
           check([] { return !rt::isEmpty(get(34)) && optionalCode("rspecjel", false); }, "{||KODELLEDIT(rspecjel,.T.,.F.,.T.)}"),
           Value("!"), codeExplain("rspecjel")),
      spec(13),
      spec(31),
  };
  std::vector<Value> p(f.size());
  p[3] = pos(0, 32);
  p[5] = pos(0, 32);
  p[6] = pos(0, 52, true);
  p[10] = pos(0, 32, true);
  p[11] = pos(0, 58, true);
  p[14] = pos(0, 32, true);
  p[15] = pos(0, 62, true);
  p[18] = pos(0, 29, true);
  setList(fields, std::move(f));
  setPositions(positions, std::move(p));
  if (nJel > 1) {
    insertEntry(fields, positions, 13, spec(28, {}, check([] { return blankOrI(28); }, "{||aGet[28]$\" I\"}"), Value("!")));
    insertEntry(fields, positions, 14, coded(27, "rstatusz", true, "@!"));
    insertEntry(fields, positions, 15, spec(32));
    insertEntry(fields, positions, 21,
                spec(30, check([] { return !rt::isEmpty(get(29)); }, "{||!Empty(aGet[29])}"),
                     check([] { return recentOrEmpty(30); }, "{||Empty(aGet[30]).OR.aGet[30]>Date()-150}")),
                pos(0, 32, true));
  }
}

void rifopezi(const Value& fields, const Value& positions) {
  const int shelf = fieldPos("RSZEKRENY");
  VariantState& s = st();
  if (shelf <= 0) {
    const Value notes = entryOf(fields, 13);
    cutTo(fields, positions, 6);
    if (!notes.isNil()) appendEntry(fields, positions, notes);
    return;
  }
  cutTo(fields, positions, 12);
  cutTo(fields, positions, 6);
  // The three values follow the table's own fields in aGet.
  const Value fej = headerDesc();
  const table::WorkArea* w = table::workAreas().currentArea();
  int count = w ? w->fieldCount() : 0;
  if (TableDesc::isDescriptor(fej))
    if (const table::WorkArea* h = table::workAreas().area(table::workAreas().areaOf(TableDesc(fej).alias()))) count = h->fieldCount();
  s.nGetLen = count;
  const int base = s.nGetLen;
  appendEntry(fields, positions, spec(shelf, {}, check([] { return true; }, "{||.T.}"), Value("@!")));
  appendEntry(fields, positions, extraEntry("Raktár", base + 1, 'C', "STOCK", "@!"), pos(0, 35));
  appendEntry(fields, positions, extraEntry("Szekrény", base + 2, 'N', "SZEKRENY", "9999999"), pos(0, 45));
  appendEntry(fields, positions, extraEntry("Polc", base + 3, 'N', "POLC", "99"), pos(0, 60));
  appendEntry(fields, positions, spec(shelf + 1, {}, notEmpty(shelf + 1)));
  appendEntry(fields, positions, spec(shelf + 2));
  appendEntry(fields, positions, spec(13));
  appendEntry(fields, positions, spec(shelf + 3, {}, check([shelf] { return !rt::isEmpty(get(shelf + 3)) && optionalCode("bokok", false); },
                                                           "{||KODELLEDIT(bokok,.T.,.F.,.T.)}"),
                                      {}, codeExplain("bokok")));
  appendEntry(fields, positions, spec(shelf + 4, {}, check([shelf] { return blankOrI(shelf + 4); }, "{||FieldGet(n)$\" I\"}"), Value("!")));
}

void nopanuzi(const Value& fields, const Value& positions) {
  const Value standardCustomer = entryOf(fields, 6), payer = entryOf(fields, 7), mode = entryOf(fields, 9);
  const Value customerValid = doc::get(standardCustomer, 3);
  const Value customer = spec(6, {}, check([customerValid] {
    return (!customerValid.isBlock() || rt::evalBlock(customerValid).logicalOr(false)) && RFSZALLSET();
  }, "{||<customer check>.AND.RFSZALLSET()}"), {}, explain("partner"));
  const Value date = spec(3, {}, check([] {
    if (!notAfterToday(3)) return false;
    const Value d = get(3);
    if (!d.isDate() || d.asDate().empty()) return true;
    const int shift = rt::clock::secondsSinceMidnight() < 16 * 3600 ? 0 : 1;
    return logicalIfExists("SZALLHATGEN", {Value(d.asDate() + shift), Value(true)}, true);
  }, "{||aGet[3]<=Date().AND.SZALLHATGEN(aGet[3]+IIF(Val(Time())<16,0,1),.T.)}"), {}, {}, Value(rt::clock::today()));
  const Value deadline = spec(8, {}, check([] {
    const Value d = get(8), from = get(3);
    return !d.isDate() || d.asDate().empty() || !from.isDate() || !(d.asDate() < from.asDate());
  }, "{||ValType(aGet[8])<>\"D\".OR.aGet[8]>=aGet[3]}"));
  std::vector<Value> f = {spec(1, {}, {}, {}, {}, Value(1), Value(true)),
                          customer,
                          payer.isNil() ? spec(7) : payer,
                          mode.isNil() ? spec(9) : mode,
                          date,
                          deadline,
                          spec(18),
                          spec(5),
                          spec(13)};
  setPositions(positions, std::vector<Value>(f.size()));
  setList(fields, std::move(f));
}

void fezofuz(const Value& fields, const Value& positions) {
  std::vector<Value> f;
  f.push_back(spec(3, {}, check([] { return rt::callFunction("MKERETELL").logicalOr(true); }, "{||MKERETELL()}"), {}, {},
                   Value(rt::clock::today())));
  for (int n : {6, 4, 5, 8, 7, 9, 1}) {
    const Value e = entryOf(fields, n);
    f.push_back(e.isNil() ? spec(n) : e);
  }
  setPositions(positions, std::vector<Value>(f.size()));
  setList(fields, std::move(f));
}

void rigep(const Value& fields, const Value& positions, int nJel, bool lAj) {
  const Value customer = entryOf(fields, 6), payer = entryOf(fields, 7), mode = entryOf(fields, 9);
  const Value number = spec(2, {}, check([] { return VANREND(); }, "{||VANREND()}"), {}, {}, {}, Value(nJel != 1));
  const Value offer = lAj ? spec(19) : spec(19, {}, check([] { return AJELL(aGetVar()); }, "{||AJELL(aGet)}"));
  auto withPicture = [](Value e, const char* picture) {
    Value c(rt::aclone(*e.asArray()));
    auto& it = c.asArray()->items;
    if (it.size() < 4) it.resize(4);
    it[3] = Value(picture);
    return c;
  };
  const Value currencyTable = [] {
    const bool model1 = callIfExists("DEVTIP").numberOr(0) == 1;
    const Value d = doc::descriptor(model1 ? "deviza0" : "deviza");
    return d.isNil() ? doc::descriptor("deviza") : d;
  }();
  const Value currency = spec(15, check([] {
    const Value partner = doc::descriptor("partner");
    const std::string country = partner.isNil() ? std::string("H  ")
                                                : lookup::KODKIF(partner, get(6), Value(4), Value(false)).stringOr("H  ");
    const bool exp = rt::padr(country, 3) != "H  ";
    rt::assignVar("lExp", Value(exp));
    return exp;
  }, "{||lExp:=Posvalue(partner,aGet[6],4)<>\"H  \"}"),
                              check([currencyTable] {
                                return !rt::isEmpty(get(15)) &&
                                       logicalIfExists("KODELLEDIT", {currencyTable, Value(true), Value(false), Value(true), Value(),
                                                                      Value::array({Value(1), Value(2), Value(3)})},
                                                       true);
                              }, "{||KODELLEDIT(aDevFile,.T.,.F.,.T.,,{1,2,3})}"),
                              Value("@!"), Value::array({currencyTable, Value(2)}));
  const Value rate = spec(16, check([] {
    return logicalIfExists("DEVVANELL", {get(15), Value(16)}, true) && util::varValue("lExp").logicalOr(false);
  }, "{||DEVVANELL(aGet[15],16).AND.lExp}"), notEmpty(16));
  const Value terms = spec(12, check([] { return SZERZFELTGEN(get(12)); }, "{||SZERZFELTGEN(aGet[12],.T.)}"),
                           check([] { return SZERZFELTGEN(get(12)); }, "{||SZERZFELTGEN(aGet[12],.F.)}"));
  const int state = fieldPos("RALLAPOT"), done = fieldPos("RKESZDAT");
  std::vector<Value> f = {
      number,
      offer,
      customer.isNil() ? spec(6) : customer,
      payer.isNil() ? spec(7) : payer,
      mode.isNil() ? spec(9, {}, {}, Value("@!")) : withPicture(mode, "@!"),
      spec(3, {}, check([] { return notAfterToday(3); }, "{||aGet[3]<=Date()}"), {}, {}, Value(rt::clock::today())),
      spec(8, {}, check([] {
        const Value d = get(8), from = get(3);
        return !d.isDate() || d.asDate().empty() || !from.isDate() || !(d.asDate() < from.asDate());
      }, "{||ValType(aGet[8])<>\"D\".OR.aGet[8]>=aGet[3]}")),
      spec(4),
      spec(5),
      on("LVOZOVE") ? spec(10, {}, {}, Value("!")) : spec(10),
      spec(11, {}, check([] { return !rt::isEmpty(get(11)) && code("szallmod", false); }, "{||KODELLEDIT(szallmod,.T.,.F.,.T.)}"), {},
           codeExplain("szallmod")),
      terms,
      spec(13),
      spec(17, {}, check([] { return code("ugynokok", true); }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"), {}, codeExplain("ugynokok")),
      currency,
      rate,
  };
  if (state > 0) f.push_back(spec(state));
  if (done > 0) f.push_back(spec(done));
  std::vector<Value> p(f.size());
  p[1] = lAj ? pos(0, 45) : pos(0, 48);
  p[6] = lAj ? pos(0, 28) : pos(0, 42);
  p[8] = pos(0, 42, true);
  p[10] = pos(0, 42);
  p[15] = pos(0, 43);
  if (done > 0) p.back() = pos(0, 43);
  setList(fields, std::move(f));
  setPositions(positions, std::move(p));
}

}  // namespace

void RFVNEVVALT(const Value& fields) {
  if (!fields.isArray() || !firmBegins("VOZOVE")) return;
  auto& f = items(fields);
  if (f.size() >= 10) {
    Value& transport = f[9];
    Value copy(rt::aclone(*transport.asArray()));
    auto& it = copy.asArray()->items;
    if (it.size() < 3) it.resize(3);
    it[2] = check([] { return num(11) >= 0 && code("szallmod", true); }, "{||aGet[11]>=0.AND.KODELLEDIT(szallmod,.T.,.T.,.T.)}");
    transport = copy;
  }
  for (size_t i = 0; i < f.size(); ++i)
    if (fieldOf(f[i]) == 12) {
      f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

void RFVMEZOK(const Value& fields, const Value& positions, int nJel, bool lAj, bool& hiDatum) {
  if (!fields.isArray()) return;
  VariantState& s = st();
  s = VariantState{};
  if (on("ZAFATLINE")) {
    zafatline(fields, positions, nJel, lAj);
    hiDatum = false;
  }
  if (on("RIFOPEZI")) rifopezi(fields, positions);
  if (on("NOPANUZI")) nopanuzi(fields, positions);
  if (const int n = fieldPos("RUZLETKOT"); n > 0) {
    const Value agent = util::varValue("cVozUgynok");
    if (rt::isEmpty(agent)) {
      appendEntry(fields, positions, spec(n));
    } else {
      cutTo(fields, positions, 10);
      const Value entry = spec(n, check([] { return false; }, "{||.F.}"), {}, {}, {}, agent);
      if (items(fields).size() < 10) appendEntry(fields, positions, entry);
      else items(fields)[9] = entry;
    }
  }
  if (on("FEZOFUZ")) fezofuz(fields, positions);
  if (on("LVOZOVE"))
    if (const int n = fieldPos("RJARAT"); n > 0)
      appendEntry(fields, positions,
                  spec(n, {}, check([] { return optionalCode("jarat", true); }, "{||KODELLEDIT(JARAT,.F.,.T.,.T.)}"), {},
                       codeExplain("jarat")));
  if (lookup::BUSUT()) {
    if (const int n = fieldPos("RDOLGKOD"); n > 0 && nJel == 2 && !lAj)
      appendEntry(fields, positions,
                  spec(n, {}, check([] { return code("ugynokok", true); }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}"), {},
                       codeExplain("ugynokok")));
    if (const int n = fieldPos("RSZIRSZAM"); n > 0) {
      std::vector<Value> address;
      for (int k = 0; k < 5; ++k) address.push_back(spec(n + k));
      s.addressFields = Value::array(std::move(address));
    }
  }
  if (on("DEGANUZ"))
    if (const int n = fieldPos("RBMEGJ"); n > 0) appendEntry(fields, positions, spec(n));
  if (on("RIGEP")) rigep(fields, positions, nJel, lAj);
  if (on("FOFADO"))
    for (size_t at : {11, 10, 9, 4}) removeAt(fields, positions, at);
}

void RFVELO(int nJel, bool /*lAj*/) {
  const Value aGet = aGetVar();
  if (!aGet.isArray()) return;
  VariantState& s = st();
  auto& a = items(aGet);
  if (on("ZAFATLINE")) doc::set(aGet, 1, Value(1));
  if (on("RIFOPEZI"))
    if (const int shelf = fieldPos("RSZEKRENY"); shelf > 0 && shelf <= static_cast<int>(a.size())) {
      if (s.nGetLen == 0) s.nGetLen = static_cast<int>(a.size());
      s.shelfStored = a[static_cast<size_t>(shelf - 1)];
      a.resize(static_cast<size_t>(s.nGetLen));
      a.push_back(Value("   "));
      a.push_back(Value(0));
      a.push_back(Value(0));
      if (nJel == 1) {
        a[static_cast<size_t>(shelf - 1)] = Value(rt::padr(std::string(rt::utf8Left(s.shelfStored.stringOr(""), 5)),
                                                           static_cast<int>(rt::utf8Length(s.shelfStored.stringOr("")))));
      } else {
        // A missing split leaves the three values empty.
        callIfExists("UjSzekrBont", {Value(shelf), Value(s.nGetLen)});
      }
    }
  if (on("LVOZOVE") && a.size() >= 10) {
    const std::string parity = a[9].stringOr("");
    const std::string digits(rt::alltrim(rt::right(rt::rtrim(parity), 3)));
    s.route = digits.empty() ? 0 : static_cast<int>(rt::parseNumber(digits));
    a[9] = Value(std::string(rt::utf8Left(parity, 1)));
  }
  if (!s.addressFields.isNil())
    callIfExists("AGETGEN", {headerDesc(), s.addressFields, Value(nJel), Value(), Value(true)});
}

std::string RFVGOMB(int nJel, bool /*lAj*/) {
  std::string help;
  VariantState& s = st();
  if (on("ZAFATLINE") && nJel == 2) {
    const Value stored = get(5);
    callIfExists("SETKEY_R", {Value(-5), block([stored] {
      return util::callOrSay("Esem_Lst", {Value(4), Value(), Value(), stored}, "A levelezés");
    }, "{||Esem_Lst(4,,,cVRendSzam)}")});
    help = ",F6:Levelezés";
  }
  if (!s.addressFields.isNil()) {
    const Value fields = s.addressFields;
    callIfExists("SETKEY_R", {Value(-3), block([fields, nJel] {
      st().addressAccepted = RSZCIM(headerDesc(), nJel, fields);
      return Value();
    }, "{||lSzCim:=RSZCIM(DB_FEJ,nJel,aFieldVez1)}")});
    help = ",F4:Szállítási cím";
  }
  if (on("FEZOFUZ") && nJel == 1) {
    callIfExists("SETKEY_R", {Value(-3), block([] {
      st().repeatPrevious = true;
      return Value();
    }, "{||lElozoIsm:=.T.}")});
    help = ",F4:Előző rendelés ismétlése";
  }
  return help;
}

void RFVABLAK(const Value& window) {
  if (!on("NOPANUZI") || !window.isArray() || window.asArray()->size() < 4) return;
  Value& right = items(window)[3];
  right = Value::number(right.numberOr(0) + 6);
}

void RFVIR(int stage, int nJel) {
  const Value aGet = aGetVar();
  if (!aGet.isArray()) return;
  VariantState& s = st();
  auto& a = items(aGet);
  const int shelf = on("RIFOPEZI") ? fieldPos("RSZEKRENY") : 0;
  if (stage == 1) {
    if (on("LVOZOVE") && a.size() >= 10) {
      int route = s.route;
      if (route == 0) route = static_cast<int>(rt::publics::get("nRogz").numberOr(0));
      a[9] = Value(rt::padr(std::string(rt::utf8Left(a[9].stringOr(""), 1)), 9) + rt::str(route, 3, 0));
    }
    if (shelf > 0 && shelf <= static_cast<int>(a.size())) {
      // Without the join the field keeps what the record held.
      if (rt::functionExists("UjSzekrGen"))
        a[static_cast<size_t>(shelf - 1)] = rt::callFunction("UjSzekrGen", {Value(shelf), Value(s.nGetLen)});
      else
        a[static_cast<size_t>(shelf - 1)] = s.shelfStored;
    }
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return;
  if (on("ZAFATLINE")) w->fieldPut(1, Value(1));
  if (!s.addressFields.isNil() && s.addressAccepted)
    callIfExists("AGETFELD", {s.addressFields, Value(nJel)});
  if (on("RIFOPEZI")) {
    const Value rogz = rt::publics::get("nRogz");
    if (!rt::isEmpty(rogz)) w->fieldPut(11, rogz);
  }
}

void RFVUTAN(int nJelAtStart, const Value& number) {
  if (!on("RIFOPEZI") || nJelAtStart != 1) return;
  const std::string notes = get(13).stringOr("");
  const bool fresh = notes.find("Új ") != std::string::npos || notes.find("új ") != std::string::npos ||
                     rt::alltrim(get(20).stringOr("")) == "UJ";
  if (fresh) rt::callFunction("BSFOROGUPDATE", {number});
}

bool RFVISMETEL() { return st().repeatPrevious; }

Value RFVCIMMEZOK() { return st().addressFields; }

namespace header_variants_detail {
void reset() { st() = VariantState{}; }
}  // namespace header_variants_detail

rt::Seam<bool()>& repeatAsked() {
  static rt::Seam<bool()> seam(RFVISMETEL);
  return seam;
}

VAB_REGISTER(sales_orders_header_variants) {
  using rt::Args;
  rt::registerFunction("RFVNEVVALT", [](Args a) { return RFVNEVVALT(a[1]), Value(); }, 1, 1);
  rt::registerFunction("RFVMEZOK", [](Args a) {
    bool hi = a[5].logicalOr(false);
    RFVMEZOK(a[1], a[2], static_cast<int>(a[3].numberOr(1)), a[4].logicalOr(false), hi);
    if (a.count() >= 5) a.ref(5) = Value(hi);
    return Value();
  }, 4, 5);
  rt::registerFunction("RFVELO", [](Args a) { return RFVELO(static_cast<int>(a[1].numberOr(1)), a[2].logicalOr(false)), Value(); }, 1, 2);
  rt::registerFunction("RFVGOMB", [](Args a) { return Value(RFVGOMB(static_cast<int>(a[1].numberOr(1)), a[2].logicalOr(false))); }, 1, 2);
  rt::registerFunction("RFVABLAK", [](Args a) { return RFVABLAK(a[1]), Value(); }, 1, 1);
  rt::registerFunction("RFVIR", [](Args a) {
    return RFVIR(static_cast<int>(a[1].numberOr(1)), static_cast<int>(a[2].numberOr(1))), Value();
  }, 2, 2);
  rt::registerFunction("RFVUTAN", [](Args a) { return RFVUTAN(static_cast<int>(a[1].numberOr(0)), a[2]), Value(); }, 2, 2);
  rt::registerFunction("RFVISMETEL", [](Args) { return Value(RFVISMETEL()); }, 0, 0);
  rt::registerFunction("RFVCIMMEZOK", [](Args) { return RFVCIMMEZOK(); }, 0, 0);
}

}  // namespace vab::sales::orders
