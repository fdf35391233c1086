// SZLAPUTEL: the outgoing invoices chosen by criteria with their amount, the amount paid, what
// is outstanding, the date of financial settlement and the status; the paid amount and the date
// are typed straight into the list. The checks of the two cells judge the value the clerk has
// just entered, and status and date follow the paid amount only when that value is accepted.
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "tools/maintenance/list_road.h"
#include "ui/form/entry_state.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kTitle = "Számla pénzügyi teljesítés lista";
constexpr int kAmount = 12, kState = 13, kPaid = 16, kSettled = 18;

// The value the cell's entry holds when the check runs as its VALID, else what the record holds.
Value entered(const Value& get, int field, table::WorkArea& a) {
  if (get.isObject()) {
    const Value v = form::callObj(get, "GetData");
    if (!v.isNil()) return v;
  }
  return a.fieldGet(field);
}

bool fullyPaid(double amount, double paid) {
  return rt::money::compare(std::fabs(rt::money::sub(std::fabs(paid), amount)), 0.1) < 0;
}

}  // namespace

// PUKESZELL: the paid amount of the current invoice judged. Accepted when its absolute value
// does not exceed the invoice amount; then a fully paid invoice (within 0.1) gets status 6 (a
// lower one only) and today as its settlement date when it has none, any other goes from 6
// back to 2 and loses its settlement date. A refused amount changes nothing.
bool PUKESZELL(const Value& get) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->eof()) return false;
  const double amount = a->fieldGet(kAmount).numberOr(0);
  const double paid = entered(get, kPaid, *a).numberOr(0);
  if (rt::money::compare(std::fabs(paid), amount) > 0) return false;
  const double state = a->fieldGet(kState).numberOr(0);
  const Value day = a->fieldGet(kSettled);
  if (fullyPaid(amount, paid)) {
    if (state < 6) a->fieldPut(kState, Value(6));
    if (rt::isEmpty(day)) a->fieldPut(kSettled, Value(rt::clock::today()));
  } else {
    if (state == 6) a->fieldPut(kState, Value(2));
    if (!rt::isEmpty(day)) a->fieldPut(kSettled, Value(rt::Date()));
  }
  return true;
}

// PUDATELL: the settlement date judged: a fully paid invoice must have one, any other none.
bool PUDATELL(const Value& get) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->eof()) return false;
  const bool dated = !rt::isEmpty(entered(get, kSettled, *a));
  return fullyPaid(a->fieldGet(kAmount).numberOr(0), a->fieldGet(kPaid).numberOr(0)) ? dated : !dated;
}

// The outstanding amount of the current invoice, the credit note's with its sign turned.
double PUHATRALEK() {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->eof()) return 0;
  const double left = db::SZFEJSZORZO() * rt::money::sub(a->fieldGet(kAmount).numberOr(0), std::fabs(a->fieldGet(kPaid).numberOr(0)));
  return rt::parseNumber(rt::str(left, 12, 2));
}

void SZLAPUTEL() {
  const Value szlafej = util::varValue("szlafej");
  if (!TableDesc::isDescriptor(szlafej)) return;
  auto& areas = table::workAreas();
  Value headArea;
  if (!DBSELECT(szlafej, Value(false), Value(1), Value(), &headArea)) return;
  const int heads = static_cast<int>(headArea.numberOr(0));
  const Value partner = util::varValue("partner");
  Value pickerCols;
  if (util::logicalIfExists("ZAFATLINE", {}, false)) {
    pickerCols = Value::array({Value(1),
                               Value::array({Value("Név és cím"), listBlock([](Args) { return callIfExists("NEVCIMKIFP"); }, "{||NevCimKiFP()}"),
                                             Value("C")}),
                               Value(8), Value(7), Value(5)});
  } else {
    pickerCols = Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
  }
  const Value customerCheck = listBlock([partner, pickerCols](Args) {
    return Value(util::logicalIfExists("KODELLEDIT", {partner, Value(false), Value(true), Value(), Value(2), pickerCols, Value(2)}, true));
  }, "{||KodEllEdit(partner,.F.,.T.,,2,aOszl,2)}");
  const Value fields = Value::array({Value(1), Value(2), Value(5), Value(kState), Value(kSettled)});
  const Value specs = Value::array({Value::array({Value(true)}), Value::array({Value(true)}), Value::array({Value(true), customerCheck}),
                                    Value::array({Value(true)}), Value::array({Value(true)})});
  if (criteriaWindowMissing()) return;
  std::vector<Value> args{Value(0), szlafej,
                          Value::array({Value(5), Value(13), Value(11), Value(64), Value(), Value(true), Value(3), Value(1)}),
                          Value(kTitle), fields, specs, Value(15), Value(20), Value(), Value(), Value("")};
  const Value criteria = callWithArgs("GENLEV", args);
  if (rt::isEmpty(criteria)) {
    callIfExists("ABLAKZAR");
    return;
  }
  Value order;
  const ListWork work(order, criteria, fields, heads);
  if (!work.found()) return;
  const Value amountCol = [] {
    const Value foSp = util::varValue("SzlafFoSp");
    if (foSp.isArray() && foSp.asArray()->size() >= 12) return foSp.asArray()->at(12);
    return Value(kAmount);
  }();
  const Value left = Value::array(
      {Value("Hátralék"), listBlock([](Args) { return Value::number(PUHATRALEK(), 2); }, "{||PuHatralek()}"), Value("N")});
  const Value cols = Value::array({Value(1), amountCol, Value(kPaid), Value(kSettled), left, Value(kState),
                                   Value::array({partner, Value(5), Value(3)}), Value(7), Value(4), Value(10), Value(2)});
  const Value totals = Value::array({amountCol, Value(kPaid), left});
  std::vector<Value> edits(cols.asArray()->size(), Value(false));
  edits[2] = listBlock([](Args a) { return Value(PUKESZELL(a[1])); }, "{||PuKeszEll()}");
  edits[3] = listBlock([](Args a) { return Value(PUDATELL(a[1])); }, "{||PuDatEll()}");
  const Value open = invoiceOfRow();
  DescView view(szlafej);  // the list's heading and the paid amount's title in this task only
  view.setTitle(std::string(kTitle) + callIfExists("GLEVSORT", {szlafej, fields, order}).stringOr(""));
  if (view.fieldTitles().size() >= static_cast<size_t>(kPaid)) view.fieldTitles().at(kPaid) = Value("Kifizetett");
  const Value& titleSlot = view.head().at(2);
  const Value maxRow = callIfExists("RMAXROW");
  areas.select(heads);
  callIfExists("KODBROWSE", {view.value(),
                             Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true),
                                           Value(3), Value(1)}),
                             Value::array({titleSlot, Value(WMG("KS") + ",Enter:Mező szerkesztés")}), cols, totals, Value(), Value(),
                             Value(), Value(), Value(), Value(), open, work.area(), Value::array(std::move(edits))});
}

VAB_REGISTER(tools_settlement_list) {
  rt::registerEntryPoint("SZLAPUTEL", [](Args) {
    SZLAPUTEL();
    return Value();
  }, 0, 0);
  rt::registerFunction("PUKESZELL", [](Args a) { return Value(PUKESZELL(a[1])); }, 0, 1);
  rt::registerFunction("PUDATELL", [](Args a) { return Value(PUDATELL(a[1])); }, 0, 1);
  rt::registerFunction("PUHATRALEK", [](Args) { return Value::number(PUHATRALEK(), 2); }, 0, 0);
}

}  // namespace vab::tools
