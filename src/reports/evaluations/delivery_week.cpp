#include "reports/evaluations/delivery_week.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "reports/evaluations/address_keys.h"
#include "reports/evaluations/carriers.h"
#include "reports/evaluations/round_summary.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Value;
using util::callIfExists;

namespace {

Value block(std::function<Value()> f, const char* text) {
  return Value(rt::CodeBlock::fromFunction([f = std::move(f)](rt::Args) { return f(); }, text));
}

table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }

using util::textOf;

// The field of the current record, NIL when the table has no such position.
Value fieldOf(table::WorkArea* w, int pos) {
  if (!w || pos < 1 || pos > w->fieldCount() || w->eof()) return Value();
  return w->fieldGet(pos);
}

// The supplement table when this installation keeps one: its descriptor and its file.
Value supplementTable() {
  const Value d = rt::publics::get("potlas");
  if (!TableDesc::isDescriptor(d)) return Value();
  if (!VANDBFILE(TableDesc(d).file())) return Value();
  return d;
}

// A code table's description, "" when the installation keeps no such table.
std::string codeText(const char* table, const Value& code) {
  const Value d = rt::publics::get(table);
  if (!TableDesc::isDescriptor(d) || rt::isEmpty(code)) return {};
  if (!VANDBFILE(TableDesc(d).file())) return {};
  return textOf(lookup::KODKIF(d, code, Value(2), Value(false)));
}

const char* const kClosedStates = "SN SL SF ST SE SS SM SP";

}  // namespace

int HETBEKER(const Value& cCimArg) {
  std::string cCim = textOf(cCimArg);
  if (rt::alltrim(cCim).empty()) cCim = util::pick3("Szállítási hét", "Lieferwoche", "Delivery week");
  rt::PrivateScope scope;
  scope.declare("nHet", Value(0, 0));
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const Value win = Value::array({Value(2), Value(2), Value(8), Value(44), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {win, Value::array({Value(cCim + util::pick3(" bekérés", " eintragen", " entry")), Value(WMG("KJ"))})});
  const Value valid = block([] {
    Value n;
    rt::findVar("nHet", n);
    return Value(n.numberOr(0) >= 1 && n.numberOr(0) <= 53);
  }, "{||nHet>=1.AND.nHet<=53}");
  int key = 27;
  for (;;) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(1), Value(cCim)});
    getList.asArray()->items.push_back(callIfExists("GETGEN", {Value(), Value(), Value(), Value(1), Value(14), Value(), valid,
                                                              util::varBlock("nHet"), Value("nHet"), Value("99")}));
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array({Value("EGYENLDAT")})});
    key = rt::functionExists("READMODALR")
              ? static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27))
              : 27;
    callIfExists("HELPCLOSE");
    getList.asArray()->items.clear();
    if (key == 27 || key == 3) break;
  }
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
  if (key != 3) return 0;
  Value n;
  rt::findVar("nHet", n);
  const int week = static_cast<int>(n.numberOr(0));
  return week >= 1 && week <= 53 ? week : 0;
}

int deliveryYear(int week, const rt::Date& today) {
  return today.month() >= 10 && week < 10 ? today.year() + 1 : today.year();
}

bool ZARKELL() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  // A status is closed when its whole two-character code stands in the list: "S " is open.
  const std::string status = rt::padr(textOf(fieldOf(w, 27)), 2);
  bool closed = false;
  for (std::string_view codes = kClosedStates; codes.size() >= 2;) {
    if (codes.substr(0, 2) == status) closed = true;
    codes = codes.size() > 2 ? codes.substr(3) : std::string_view();
  }
  const std::string mark = std::string(rt::alltrim(textOf(fieldOf(w, 34))));
  return !closed && mark != "P" && mark != "F";
}

Value RMEZOKIF(int nMezo, const WeekRows& rows) {
  table::WorkArea* orders = areaNo(rows.orders);
  table::WorkArea* work = areaNo(rows.work);
  // The position's empty value by its type, read also when the header table stands at its end.
  const Value empty = orders && nMezo >= 1 && nMezo <= orders->fieldCount() ? lookup::emptyValue(orders->fieldGet(nMezo)) : Value();
  if (!work || work->eof()) return empty;
  const uint32_t rek = static_cast<uint32_t>(work->fieldGet(1).numberOr(0));
  if (static_cast<int>(work->recNo()) <= rows.lastRec) {
    if (!orders) return empty;
    orders->goTo(rek);
    if (nMezo == 13) {
      const std::string first(rt::rtrim(textOf(fieldOf(orders, 13))));
      return Value(first + (first.empty() ? "" : " ") + std::string(rt::rtrim(textOf(fieldOf(orders, 31)))));
    }
    const Value v = fieldOf(orders, nMezo);
    return v.isNil() ? empty : v;
  }
  table::WorkArea* sup = areaNo(rows.potlas);
  if (!sup) return empty;
  sup->goTo(rek);
  switch (nMezo) {
    case 20: return fieldOf(sup, 3);
    case 5: return fieldOf(sup, 14);
    case 6: return fieldOf(sup, 5);
    case 10: return fieldOf(sup, 13);
    case 13: {
      std::string text;
      for (int pos : {12, 7, 11}) {
        const std::string line(rt::rtrim(textOf(fieldOf(sup, pos))));
        if (line.empty()) continue;
        if (!text.empty()) text += " ";
        text += line;
      }
      return Value(text);
    }
    default: return empty;
  }
}

void SZERZKARB(const WeekRows& rows) {
  table::WorkArea* work = areaNo(rows.work);
  if (!work || work->eof()) return;
  const CurrentAreaBack back;
  const uint32_t rek = static_cast<uint32_t>(work->fieldGet(1).numberOr(0));
  if (static_cast<int>(work->recNo()) <= rows.lastRec) {
    table::WorkArea* orders = areaNo(rows.orders);
    if (!orders) return;
    orders->goTo(rek);
    table::workAreas().select(rows.orders);
    util::callOrSay("RENDFKARB", {orders->fieldGet(2), Value(4), Value(false)},
                    util::pick3("A megrendelés megtekintése", "Die Ansicht der Bestellung", "Viewing the order"));
    return;
  }
  table::WorkArea* sup = areaNo(rows.potlas);
  if (!sup) return;
  sup->goTo(rek);
  table::workAreas().select(rows.potlas);
  util::callOrSay("PotlKarb", {sup->fieldGet(1), Value(4)},
                  util::pick3("A pótlás megtekintése", "Die Ansicht der Nachlieferung", "Viewing the supplement"));
}

namespace {

// The browse's hot keys for the time of the list; the caller's come back however it ends.
class ListKeys {
 public:
  ListKeys(const WeekRows& rows, const Value& columns, const Value& orderNames) {
    saved_ = callIfExists("SAVSETK");
    const auto set = [](int key, const Value& b) { return callIfExists("SETKEY_R", {Value(key), b}); };
    const WeekRows r = rows;
    set(-4, block([r] { SETUGYNOK(r); return Value(); }, "{||SETUGYNOK(nPotlas,nLastRec,nWork)}"));
    set(-5, block([r] { UGYNOKTOROL(r); return Value(); }, "{||UGYNOKTOROL(nPotlas,nLastRec,nWork)}"));
    set(-6, block([r, columns] {
      TERMLISTIR1(r, columns);
      return Value();
    }, "{||TERMLISTIR1(nPotlas,nLastRec,nWork,aFld)}"));
    f8_ = set(-7, callIfExists("ORDVALTBLK", {Value(rows.work), orderNames}));
  }
  ~ListKeys() {
    try {
      callIfExists("SETKEY_R", {Value(-7), f8_});
      callIfExists("RESTSETK", {saved_});
    } catch (...) {
      // Already leaving on an error: the next list sets its keys again.
    }
  }
  ListKeys(const ListKeys&) = delete;
  ListKeys& operator=(const ListKeys&) = delete;

 private:
  Value saved_, f8_;
};

// The work table of the list, erased however the list ends.
struct WeekTable {
  Value name;
  int area = 0;
  ~WeekTable() {
    try {
      if (!name.stringOr("").empty()) WORKDEL(name, area ? Value(area) : Value());
    } catch (...) {
    }
  }
};

Value column(const char* heading, std::function<Value()> f, const char* text, const char* type, const char* picture = nullptr) {
  std::vector<Value> c{Value(heading), block(std::move(f), text), Value(type)};
  if (picture) c.emplace_back(picture);
  return Value::array(std::move(c));
}

double numberOf(const Value& v) { return v.numberOr(0); }

}  // namespace

void SZIRLIST() {
  VAB_PROC("SZIRLIST");
  const int nHet = HETBEKER();
  if (nHet == 0) return;
  const int nEv = deliveryYear(nHet, rt::clock::today());
  const Value orderDesc = rt::publics::get("rendfej");
  if (!TableDesc::isDescriptor(orderDesc)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(util::pick3("A megrendelések táblája nincs meg !", "Die Bestelltabelle fehlt !",
                                                                     "The order table is missing !"))});
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  Value& ordNames = scope.declare("aOrdNev", Value::array({Value("Irányítószám"), Value("Ügynök és irányítószám")}));
  Value& ordFields = scope.declare("aOrdMezo", Value());
  Value& sumFields = scope.declare("WTKimSumFld", Value());

  WeekRows rows;
  Value area;
  if (!DBSELECT(orderDesc, Value(false), Value(1), Value(), &area)) return;
  rows.orders = static_cast<int>(area.numberOr(0));
  table::WorkArea* orders = areaNo(rows.orders);
  if (!orders) return;
  orders->goTop();

  WeekTable work;
  work.name = Value(std::string(rt::strtran(callIfExists("TIME").stringOr("00:00:00"), ":", "")));
  const Value orderFor = block([nHet, nEv, orders] {
    if (static_cast<int>(numberOf(fieldOf(orders, 20))) != nHet) return Value(false);
    // The delivery date ties an order to the year; an order without one is due whenever.
    const Value d = fieldOf(orders, 8);
    if (d.isDate() && !d.asDate().empty() && d.asDate().year() != nEv) return Value(false);
    return Value(ZARKELL());
  }, "{||FieldGet(20)==nHet.AND.(Empty(FieldGet(8)).OR.Year(FieldGet(8))==nEv).AND.ZARKELL()}");
  const Value orderKeys = Value::array({block([orders] { return Value(PIRSZAM(fieldOf(orders, 6))); }, "{||PIRSZAM(FieldGet(6))}"),
                                        block([] { return Value(UGYNOKMEZO(10)); }, "{||UGYNOKMEZO(10)}")});
  // The order table of an installation without the week positions holds no deliverable order.
  Value made;
  if (orders->fieldCount() >= 41) made = WORKGEN(work.name, Value(), orderFor, orderKeys);
  rows.work = static_cast<int>(made.numberOr(0));
  work.area = rows.work;
  rows.lastRec = rows.work ? static_cast<int>(areaNo(rows.work)->lastRec()) : 0;

  const Value supDesc = supplementTable();
  if (!supDesc.isNil()) {
    Value supArea;
    if (DBSELECT(supDesc, Value(false), Value(1), Value(), &supArea)) {
      rows.potlas = static_cast<int>(supArea.numberOr(0));
      table::WorkArea* sup = areaNo(rows.potlas);
      if (sup && sup->fieldCount() >= 14) {
        sup->goTop();
        const Value supFor = block([nHet, nEv, sup] {
          const Value d = fieldOf(sup, 2);
          return Value(d.isDate() && !d.asDate().empty() && d.asDate().year() == nEv && static_cast<int>(numberOf(fieldOf(sup, 3))) == nHet);
        }, "{||Year(FieldGet(2))==nEv.AND.FieldGet(3)==nHet}");
        const Value supKeys = Value::array({block([sup] { return Value(PIRSZAM(fieldOf(sup, 5))); }, "{||PIRSZAM(FieldGet(5))}"),
                                            block([] { return Value(UGYNOKMEZO(13)); }, "{||UGYNOKMEZO(13)}")});
        const Value appended = WORKGEN(work.name, Value(), supFor, supKeys, rows.work ? Value(rows.work) : Value());
        if (!rows.work) {
          rows.work = static_cast<int>(appended.numberOr(0));
          work.area = rows.work;
        }
      } else {
        rows.potlas = 0;
      }
    }
  }
  table::workAreas().select(rows.orders);
  table::WorkArea* w = areaNo(rows.work);
  if (!w || w->lastRec() == 0) return;

  // Serial numbers in address order: a row keeps its number whatever order is shown.
  auto serials = std::make_shared<std::vector<int>>(w->lastRec() + 1, 0);
  w->setOrder(1);
  int next = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) (*serials)[w->recNo()] = ++next;
  w->goTop();
  const int workNo = rows.work;

  const auto value = [rows](int pos) { return RMEZOKIF(pos, rows); };
  const auto amount = [value](int pos) { return Value(numberOf(value(pos)), 0); };
  std::vector<Value> cols;
  cols.push_back(column("Ssz.", [serials, workNo] {
    table::WorkArea* wa = areaNo(workNo);
    const uint32_t r = wa ? wa->recNo() : 0;
    return Value(r < serials->size() ? (*serials)[r] : 0, 0);
  }, "{||AKTSRSZ(aWork,nWork)}", "N", "9999"));
  cols.push_back(column("Szerz.szám", [value] { return value(5); }, "{||RMEZOKIF(5,nRendFej,nPotlas,nLastRec,nWork)}", "C"));
  cols.push_back(column("Vevő adatai", [value] {
    const Value code = value(6);
    const std::string name(rt::rtrim(textOf(lookup::KODKIF(rt::publics::get("partner"), code, Value(2), Value(false)))));
    return Value(rt::padr(name + ",  " + ZACIMKIF(code), 90));
  }, "{||PadR(RTrim(KodKif(partner,RMEZOKIF(6,...),2,.F.))+\",  \"+ZACIMKIF(RMEZOKIF(6,...)),90)}", "C"));
  cols.push_back(column("Szállító;ügynök", [value] { return Value(rt::padr(std::string(rt::left(textOf(value(10)), 8)), 8)); },
                        "{||Left(RMEZOKIF(10,...),8)}", "C"));
  cols.push_back(column("Sz.;hét", [value] { return Value(static_cast<double>(static_cast<long long>(numberOf(value(20)))), 0); },
                        "{||Int(RMEZOKIF(20,...))}", "N", "99"));
  cols.push_back(column("Száll.dátuma", [value] {
    const Value d = value(8);
    return d.isDate() ? d : Value(rt::Date());
  }, "{||RMEZOKIF(8,...)}", "D"));
  cols.push_back(column("Ügyl.;típus", [value] { return Value(std::string(rt::left(codeText("ugyl_tip", value(21)), 4))); },
                        "{||Left(KodKif(ugyl_tip,RMEZOKIF(21,...),2,.F.),4)}", "C"));
  const struct {
    const char* heading;
    int pos;
    const char* picture;
  } amounts[] = {{"Érték", 41, "9999,999"},    {"Foglaló", 22, "9999,999"}, {"Első bef.", 23, "9999,999"},
                 {"Csekk", 38, "9999,999"},    {"Cs.db", 40, "999"},       {"Kölcsön", 24, "9999,999"},
                 {"Részlet", 25, "9999,999"}, {"Részlet", 26, "9999,999"}};
  for (const auto& a : amounts) {
    const int pos = a.pos;
    cols.push_back(column(a.heading, [amount, pos] { return amount(pos); }, "{||RMEZOKIF(n,...)}", "N", a.picture));
  }
  cols.push_back(column("Megjegyzés", [value] { return Value(rt::padr(textOf(value(13)), 70)); }, "{||PadR(RMEZOKIF(13,...),70)}", "C"));
  cols.push_back(column("Megye+;Irsz.", [value] { return Value(PIRSZAM(value(6))); }, "{||PIRSZAM(RMEZOKIF(6,...))}", "C"));
  const Value aFld = Value::array(cols);
  ordFields = Value::array({cols[16], cols[3]});
  sumFields = Value::array({cols[3]});
  std::vector<Value> sums(cols.begin() + 7, cols.begin() + 15);

  const DescView view(orderDesc);
  const std::string title = "Szállítható megrendelések listája (" + std::to_string(w->lastRec()) + " darab)" + rt::chr(255) +
                            rt::str(nHet, 2) + ".hét";
  view.setTitle(title);
  const std::string help =
      WMG("KS") + ",F5:Ügynök beállítás eddig,F6:Ügynök beállítás törlés,F7:Ügynöki termékösszesítő," + WMG("8");
  const ListKeys keys(rows, aFld, ordNames);
  const Value enter = block([rows] { SZERZKARB(rows); return Value(); }, "{||SZERZKARB(nPotlas,nLastRec,nWork)}");
  const Value win = Value::array({Value(3), Value(10), Value(20), Value(75), Value(), Value(true), Value(3), Value(1)});
  const Value noEdit = Value::array(std::vector<Value>(cols.size(), Value(false)));
  table::workAreas().select(rows.orders);
  util::callOrSay("KODBROWSE", {view.value(), win, Value::array({Value(title), Value(help)}), aFld, Value::array(sums), Value(),
                                Value(), Value(), Value(false), Value(), Value(), enter, Value(rows.work), noEdit},
                  util::pick3("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
  table::workAreas().select(rows.orders);
}

VAB_REGISTER(evaluations_delivery_week) {
  using rt::Args;
  rt::registerEntryPoint("SZIRLIST", [](Args) { SZIRLIST(); return Value(); }, 0, 0);
  rt::registerFunction("HETBEKER", [](Args a) { return Value(HETBEKER(a[1]), 0); }, 0, 1);
  rt::registerFunction("ZARKELL", [](Args) { return Value(ZARKELL()); }, 0, 0);
  rt::registerFunction("RMEZOKIF", [](Args a) {
    WeekRows r{static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[4].numberOr(0)),
               static_cast<int>(a[5].numberOr(0))};
    return RMEZOKIF(static_cast<int>(a[1].numberOr(0)), r);
  }, 5, 5);
}

}  // namespace vab::evaluations
