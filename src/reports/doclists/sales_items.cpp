// The sales item lists of invoices and of delivery notes. One pass: the criteria window, the sort
// order, the query into a work table of the pass, the browse of the lines with their totals (or
// the no-data message), the work table erased; then the criteria window again, until Esc there.
//
// The heading of the browse (title, criteria and sort texts) is this window's own view of the
// table's descriptor: the shared descriptor keeps its title, whichever way the pass ends. The
// work table of a pass is erased however the pass ends; the table's own area never is.
#include "reports/doclists/sales_items.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_driver.h"
#include "reports/doclists/customer_values.h"
#include "reports/doclists/list_frame.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::logicalIfExists;
using util::varValue;
namespace lc = lookup::common;

namespace {

using util::arr;
using util::item;
using util::sizeOf;
Value triple(const Value& a, const Value& b, const Value& c) { return arr({a, b, c}); }
void setPrivate(const char* name, const Value& v) {
  if (Value* p = rt::varRef(name)) *p = v;
}

bool lvozove() { return logicalIfExists("LVOZOVE", {}, false); }
bool lkibav() { return logicalIfExists("LKIBAV", {}, false); }

// Element n of the invoice lines' column set, NIL when the set has none.
Value lineColumn(size_t n) { return item(varValue("SzlaTFoSp"), n); }

// The current record's field n as a number.
double numberHere(int n) { return lc::fieldOfRow(n).numberOr(0); }

Value businessLineCheck() {
  return lc::check([] {
    const Value d = varValue("uzletag");
    if (!TableDesc::isDescriptor(d)) return true;
    return logicalIfExists("KODELLEDIT", {d, Value(false), Value(true)}, true);
  }, "{||KODELLEDIT(uzletag,.F.,.T.)}");
}

// The position of `name` in the table of `desc`, 0 when it has no such field; the caller's
// area, order and record stay.
int fieldOf(const Value& desc, const char* name) {
  Value save;
  int pos = 0;
  if (DBSET(desc, save))
    if (const table::WorkArea* w = table::workAreas().currentArea()) pos = w->fieldPos(name);
  DBREST(save);
  return pos;
}

struct Kind {
  bool notes;
  const char* lines;   // descriptor variable of the line table
  const char* header;  // descriptor variable of the header table
};
constexpr Kind kInvoices{false, "szlatet", "szlafej"};
constexpr Kind kNotes{true, "szalltet", "szallfej"};

struct Plan {
  std::vector<Value> fields, specs, columns, sums;
  void add(const Value& field, const Value& spec) {
    fields.push_back(field);
    specs.push_back(spec);
  }
};

Value criteriaSetup(const Kind& k) {
  const Value lines = varValue(k.lines);
  const Value header = varValue(k.header);
  if (!TableDesc::isDescriptor(lines) || !TableDesc::isDescriptor(header)) return arr({arr({})});
  const std::string title = k.notes ? txt("Értékesítési lista a szállítókról", "Auslieferungsliste", "Sales list")
                                    : txt("Értékesítési lista", "Auslieferungsliste", "Sales list");
  const Value partner = varValue("partner");
  const Value agtor = varValue("agtor");
  auto ofHeader = [&](int n) { return triple(header, Value(1), Value(n)); };
  auto ofCustomer = [&](int n) { return triple(header, Value(1), triple(partner, Value(5), Value(n))); };

  Plan p;
  p.add(Value(1), lineSpec(true));
  p.add(ofHeader(2), lineSpec(true));
  p.add(ofHeader(5), lineSpec(true, partnerCheck(false)));
  p.add(Value(3), lineSpec(true, articleCodeCheck(), varValue("P_ASZAM_")));
  p.add(lineColumn(4), lineSpec(true, {}, {}, Value("ELMENNY")));
  p.add(lineColumn(7), lineSpec(true, {}, {}, Value("ELEGYSAR")));
  p.add(lineColumn(8), lineSpec(true, {}, {}, Value("SZTETERT")));
  p.add(ofHeader(19), lineSpec(false, itemListCurrencyCheck(), Value("@!")));

  const bool vozove = lvozove();
  p.columns = p.fields;
  p.columns[2] = ofCustomer(vozove ? 2 : 3);
  p.columns[3] = triple(agtor, Value(3), Value(2));
  if (varValue("lAgExport").logicalOr(false)) {
    p.columns[7] = lineColumn(9);
    p.columns.push_back(ofHeader(20));
  }
  if (lkibav()) {
    p.fields[7] = ofHeader(24);
    p.columns[7] = p.fields[7];
    p.specs[7] = lineSpec(false, {}, Value("@!"));
    p.add(ofHeader(23), Value());
  } else if (const int pos = static_cast<int>(callIfExists("SZFEJPOS", {Value("SZFUZLAG")}).numberOr(0)); pos > 0) {
    p.add(ofHeader(pos), lineSpec(false, businessLineCheck()));
  }
  p.sums = {p.columns[4], p.columns[6]};

  if (vozove) {
    const Value code = lc::block([] { return lc::fieldOfRow(3); }, "FieldGet(3)");
    p.add(triple(agtor, Value(3), Value(31)), lineSpec(true, partnerCheck(false)));
    p.add(triple(agtor, Value(3), Value(8)), lineSpec(true, articleGroupCheck(true), Value("@!")));
    p.add(arr({Value("KINELUZ (I/N)"), lc::block([] { return Value(KICIKKIN(lc::fieldOfRow(3))); }, "{||KICIKKIN(FieldGet(3))}"),
               Value("C")}),
          lineSpec(false, k.notes ? Value() : letterCheck(" IN"), Value("!")));
    p.add(arr({Value("KI cikkszám"), lc::block([] { return Value(KICIKK(lc::fieldOfRow(3))); }, "{||KICIKK(FieldGet(3))}"),
               Value("C")}),
          Value());
    p.add(arr({Value("KI Kat.(B/M/C)"), lc::block([] { return Value(KIRENDTIP()); }, "{||KIRENDTIP()}"), Value("C")}),
          lineSpec(false, letterCheck(" BMC"), Value("!")));
    const Value address = ofCustomer(6);
    p.add(address, Value());
    if (k.notes) {
      const Value hdr = header;
      p.add(arr({Value("Vevő/Akc.bolt"), lc::block([hdr] {
                   const Value customer = callIfExists("KODKIF", {hdr, lc::fieldOfRow(1), Value(5), Value(false)});
                   return Value(logicalIfExists("NEMSBOLT", {customer}, true) ? "V" : "A");
                 }, "{||iif(NEMSBOLT(KODKIF(szallfej,FieldGet(1),5,.F.)),\"V\",\"A\")}"), Value("C")}),
            lineSpec(false, letterCheck(" VA"), Value("!")));
    }
    const Value signal = k.notes ? arr({Value("KI jel.napja"), lc::block([] { return KIJELDATSZ(); }, "{||KIJELDATSZ()}"), Value("D")})
                                 : arr({Value("KI jel.napja"), lc::block([] { return KIJELDAT(); }, "{||KIJELDAT()}"), Value("D")});
    p.add(signal, lineSpec(true));
    p.columns.insert(p.columns.begin() + 3, k.notes ? address : signal);
    p.columns.push_back(triple(agtor, Value(3), Value(28)));
    const Value hecto = arr({Value("Hektoliter"), lc::block([] {
                               return callIfExists("VALTRANSFORM", {Value::number(ELMENNYAME(), 5), Value("999999.99999")});
                             }, "{||VALTRANSFORM(ELMENNYAME(),\"999999.99999\")}"), Value("N")});
    p.columns.push_back(hecto);
    p.sums.push_back(hecto);
    const Value crates = arr({Value("KI.menny.;rekesz/hekto"), lc::block([] {
                                const double quantity = numberHere(5) < 0 ? 0.0 : numberHere(4);
                                const double v = callIfExists("HEKTOMENNY", {lc::fieldOfRow(3), Value::number(quantity, 2)}).numberOr(0);
                                return Value::number(rt::roundHalfAway(v, 2), 2);
                              }, "{||Val(Str(HEKTOMENNY(FieldGet(3),iif(FieldGet(5)<0,0.00,FieldGet(4))),12,2))}")});
    p.columns.push_back(crates);
    p.sums.push_back(crates);
    p.columns.push_back(ofCustomer(29));
  }
  if (!k.notes) {
    if (const int serial = fieldOf(lines, "SGYARISZAM"); serial > 0) p.add(Value(serial), lineSpec(true, {}, Value("@!")));
  } else {
    p.add(ofHeader(13), lineSpec(true));
  }

  std::vector<Value> specs = p.specs;
  const Value fields = arr(p.fields);
  std::vector<Value> args{Value(0),  lines,     arr({Value(5), Value(13), Value(11), Value(64), Value(), Value(true), Value(3), Value(1)}),
                          Value(title), fields, arr(std::move(specs)), Value(15), Value(20), Value(), Value(), Value("")};
  Value rows;
  if (rt::functionExists("GENLEV")) rows = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  else util::callOrSay("GENLEV", {}, txt("A leválogatás", "Die Selektion", "The selection"));
  if (!rows.isArray()) rows = arr({});
  return arr({rows, fields, arr(p.sums), arr(p.columns), Value(title + args[10].stringOr(""))});
}

// Whether two column specs are one: the same field number, or the same array.
bool sameColumn(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isArray() && b.isArray() && a.asArray() == b.asArray();
}

// The criteria row a sort level names, 0 when it names none.
int levelRow(const Value& level) {
  if (level.isNumeric()) return static_cast<int>(level.asNumber());
  return static_cast<int>(rt::parseNumber(rt::alltrim(level.stringOr(""))));
}

void salesList(const Kind& k, const Value& settlement) {
  const Value lines = varValue(k.lines);
  const Value header = varValue(k.header);
  if (!TableDesc::isDescriptor(lines) || !TableDesc::isDescriptor(header)) {
    lc::say(k.notes ? txt("A szállítólevelek táblái nincsenek meg.", "Die Lieferscheintabellen fehlen.", "The delivery-note tables are missing.")
                    : txt("A számlák táblái nincsenek meg.", "Die Rechnungstabellen fehlen.", "The invoice tables are missing."));
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("WTKimSumFld", Value());
  if (!DBSELECT(lines, Value(false), Value(1))) return;
  table::WorkArea* lineArea = table::workAreas().currentArea();
  if (!lineArea) return;
  const int lineNo = lineArea->number();
  lineArea->goTop();
  const DeletedHidden hidden;

  for (;;) {
    table::workAreas().select(lineNo);
    const Value setup = k.notes ? SZALLT_LST2() : SZLAT_LST2();
    setPrivate("aFelt", setup);
    Value rows = item(setup, 1);
    if (sizeOf(rows) == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    std::vector<Value> fields = item(setup, 2).asArray()->items;
    std::vector<Value> sums = item(setup, 3).asArray()->items;
    std::vector<Value> columns = item(setup, 4).asArray()->items;
    std::string heading = item(setup, 5).stringOr("");
    setPrivate("aFelt", rows);

    const std::string nameRoot = nameRootNow();
    const Value order = askSortOrder(static_cast<int>(sizeOf(rows)));
    setPrivate("aSor", order);
    if (lvozove()) {
      const std::string first = std::string(rt::alltrim(item(order, 1).isNumeric() ? std::to_string(item(order, 1).asInt())
                                                                                      : item(order, 1).stringOr("")));
      if (first == "3") {
        setPrivate("WTKimSumFld", arr({arr({Value("Vevő címe"), lc::block([] { return FVEVOCIM(6); }, "{||FVEVOCIM(6)}"), Value("C")}),
                                       arr({Value("Adószáma"), lc::block([] { return FVEVOCIM(10); }, "{||FVEVOCIM(10)}"), Value("C")})}));
      } else if (first == "4") {
        const Value agtor = varValue("agtor");
        setPrivate("WTKimSumFld", arr({arr({Value("KI cikksz."), lc::block([agtor] {
                                                return callIfExists("KODKIF", {agtor, lc::fieldOfRow(1), Value(28), Value(false)});
                                              }, "{||KODKIF(agtor,FieldGet(1),28,.F.)}"), Value("C")})}));
      }
    }
    if (varValue("lPenzugy").logicalOr(false) && !lkibav()) {
      // Only the lines of invoices of a real site; the heading does not name this row.
      fields.push_back(triple(header, Value(1), Value(23)));
      std::vector<Value> r = rows.asArray()->items;
      r.push_back(arr({Value(1), Value(999)}));
      rows = arr(std::move(r));
      setPrivate("aFelt", rows);
    }
    callIfExists("ABLAKZAR");
    table::workAreas().select(lineNo);
    const Value queryFields = arr(fields);
    PassTable pass;
    pass.q = runQuery(order, rows, nameRoot, queryFields, lineNo);
    table::workAreas().select(lineNo);
    if (pass.q.empty()) {
      sayNoData(pass.q);
      continue;
    }

    const Value enter = k.notes ? viewAction("SZAMLAKARB", 1, Value(), Value(true),
                                             txt("A szállítólevél megtekintése", "Die Ansicht des Lieferscheins", "Viewing the delivery note"))
                                : viewAction("SZAMLAKARB", 1);
    if (order.isArray())
      for (const Value& level : order.asArray()->items)
        if (levelRow(level) == 4) {
          // Sorted by article: the quantity is totalled (once, when it is totalled already).
          if (fields.size() >= 5 && std::none_of(sums.begin(), sums.end(), [&](const Value& s) { return sameColumn(s, fields[4]); }))
            sums.push_back(fields[4]);
          break;
        }
    if (!settlement.isNil()) {
      if (!columns.empty()) columns.back() = Value(8);
      const Value value = arr({Value("Érték;elsz.áron"), lc::block([] {
                                 return Value::number(settlementValue(numberHere(8), numberHere(4), numberHere(5)), 2);
                               }, "{||iif(FieldGet(5)>0,Val(Str(Round(FieldGet(8)*FieldGet(4),0),12,2)),0)}"), Value("N")});
      columns.push_back(value);
      sums.push_back(value);
    }
    if (!k.notes)
      if (const int serial = fieldOf(lines, "SGYARISZAM"); serial > 0) columns.push_back(Value(serial));

    const DescView view(lines);
    heading += callIfExists("GLEVSORT", {view.value(), queryFields, order}).stringOr("");
    view.setTitle(heading);
    const Value shown = arr(columns);
    const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + "," + callIfExists("LMG", {Value(3)}).stringOr("");
    util::callOrSay("KODBROWSE",
                    {view.value(), arr({Value(0), Value(0), callIfExists("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)}),
                     arr({Value(heading), Value(help)}), shown, arr(sums), Value(), Value(), Value(), Value(false), Value(), Value(), enter,
                     pass.q.area, callIfExists("MFILL", {shown}), Value(), Value(), Value(), Value(),
                     footerTotals(shown, arr(sums), pass.q.area)},
                    txt("A lista", "Die Liste", "The list"));
  }
  if (table::WorkArea* w = table::workAreas().currentArea()) w->clearFilter();
}

}  // namespace

double settlementValue(double settlementPrice, double quantity, double unitPrice) {
  if (unitPrice <= 0) return 0;
  return rt::roundHalfAway(rt::money::times(settlementPrice, quantity), 0);
}

Value SZLAT_LST2() { return criteriaSetup(kInvoices); }
Value SZALLT_LST2() { return criteriaSetup(kNotes); }
void SZLAT_LST(const Value& settlement) { salesList(kInvoices, settlement); }
void SZALLT_LST(const Value& settlement) { salesList(kNotes, settlement); }

VAB_REGISTER(doclists_sales_items) {
  rt::registerFunction("SZLAT_LST2", [](Args) { return SZLAT_LST2(); }, 0, 1);
  rt::registerFunction("SZALLT_LST2", [](Args) { return SZALLT_LST2(); }, 0, 1);
  // The first argument is the menu row's and not used; the second asks for the settlement price.
  rt::registerEntryPoint("SZLAT_LST", [](Args a) {
    SZLAT_LST(a[2]);
    return Value();
  }, 0, 2);
  rt::registerEntryPoint("SZALLT_LST", [](Args a) {
    SZALLT_LST(a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::doclists
