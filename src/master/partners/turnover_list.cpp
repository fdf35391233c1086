// The partner's account card on screen: the rows in a work table of this call, ordered by date,
// in the line browse with the totals of the amounts and payables as footers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/partner_turnover.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/work_table_files.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}

rt::Date dateField(table::WorkArea& w, int n) {
  const Value v = w.fieldGet(n);
  return v.isDate() ? v.asDate() : rt::Date();
}

Value colourPair(bool marked) {
  return marked ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
}

// Days from the due date to the settlement date, never below 0; what does not fit in four
// digits (an empty date on either side) shows 0.
int delayDays(table::WorkArea& w) {
  const long long days = static_cast<long long>(dateField(w, 9).julian()) - dateField(w, 4).julian();
  return days < 0 || days > 9999 ? 0 : static_cast<int>(days);
}

std::string kindName(const Value& code) {
  const Value name = callIfExists("BIZNEV", {code});
  return name.isString() ? name.asString() : code.stringOr("");
}

Value footer(const double& total) {
  return Value(rt::CodeBlock::fromFunction([&total](Args a) {
    if (rt::functionExists("COLSUMSTR")) return rt::callFunction("COLSUMSTR", {Value::number(total, 2), a[1]});
    return Value::number(total, 2);  // formatted by the column's picture
  }));
}


}  // namespace

bool ESZFIZNINCS() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof()) return false;
  return dateField(*w, 4).julian() < rt::clock::today().julian() && w->fieldGet(7).numberOr(0) > 0;
}

bool ESZFIZKES() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->eof()) return false;
  const rt::Date settled = dateField(*w, 9);
  return !settled.empty() && static_cast<long long>(settled.julian()) - dateField(*w, 4).julian() > 15;
}

void PFORGLIST(const Value& rows, const Value& partnerName, const Value& withPayable) {
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.area(callerArea);
  const uint32_t callerRec = caller ? caller->recNo() : 0;
  const int callerOrder = caller ? caller->order() : 0;
  struct Back {
    int area, order;
    uint32_t rec;
    ~Back() {
      auto& areas = table::workAreas();
      areas.select(area);
      if (table::WorkArea* w = areas.area(area)) {
        w->setOrder(order);
        if (rec) w->goTo(rec);
      }
    }
  } back{callerArea, callerOrder, callerRec};

  const bool payable = withPayable.isLogical() && withPayable.asLogical();
  util::WorkTableFiles wt;  // unique in the work directory, held exclusively, erased on every way out
  std::string id;
  try {
    const WorkName claimed = claimWorkName("WS");
    id = claimed.id;
    wt.path = claimed.path;
    table::createTable(wt.path + ".DBF",
                       {{"W1", 'C', 10, 0}, {"W2", 'C', 10, 0}, {"W3", 'D', 8, 0}, {"W4", 'D', 8, 0}, {"W5", 'C', 14, 0},
                        {"W6", 'N', 14, 2}, {"W7", 'N', 14, 2}, {"W8", 'C', 2, 0}, {"W9", 'D', 8, 0}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = wt.path + ".DBF";
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    wt.area = areas.use(spec, 0);
    if (wt.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "PFORGLIST", "Open error", {Value(id)}));
    table::WorkArea::IndexCreate ic;
    ic.bagPath = wt.path + ".NTX";
    ic.keyText = "W3";
    areas.area(wt.area)->createIndex(ic);
    areas.area(wt.area)->setOrder(1);
  } catch (const rt::RuntimeError&) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A munkaállomány nem hozható létre !")});
    return;
  }
  table::WorkArea& w = *areas.area(wt.area);
  areas.select(wt.area);

  const std::string suffix = txt(" részletes forgalma", " Umsatz", " business turnaround in detail");
  const std::string name(rt::alltrim(partnerName.stringOr("")));
  const std::string title = (name.empty() ? txt("Partner", "", "") : name) + suffix;
  const std::vector<Value> headings{
      Value(txt("Bizonylat-;típus", "Typ", "Type")),
      Value(txt("Bizonylat-;szám", "Scheinnummer", "Number")),
      Value(txt("Teljesítés;dátuma", "Lieferdatum", "Delivery;date")),
      Value(txt("Fizetési;határidő", "Fälligkeit", "Due date")),
      Value(txt("Fizetési mód/;Szállítószám", "Zahlungskond./;Liefersch.Nr.", "Payment cond./;Waybill nr.")),
      Value(txt("Számla;összege", "Wert des;Belegs", "Inv.amount")),
      Value(txt("Fizetendő", "zu Bezahlen", "Unpayed")),
      Value(""),
      Value(txt("Pü.telj;dátuma", "Auszahlungsdatum", "Date of;settlement"))};
  IndexSpec byDate{id, "W3", headings[2]};
  // Held exclusively by this call: nothing in it needs a record lock.
  const Value desc = makeDescriptor(TableHead{id, title, true, {}}, Value::array(headings), Value::array(headings), {byDate});
  rt::PrivateScope scope;
  scope.declare("cID", Value(id));
  scope.declare("DbNev", Value("'" + id + "'"));
  scope.declare("DBFile", desc);
  scope.declare("nWork", Value(wt.area));
  scope.declare(id, desc);

  double totalAmount = 0, totalPayable = 0;
  const Value keys = callIfExists("SAVSETK");
  struct Keys {
    Value saved;
    ~Keys() { callIfExists("RESTSETK", {saved}); }
  } keysBack{keys};

  if (rows.isArray()) {
    for (const Value& row : rows.asArray()->items) {
      if (!row.isArray()) continue;
      const auto& r = *row.asArray();
      if (!w.append()) break;
      w.fieldPut(1, Value(rt::padr(kindName(r.at(1)), 10)));
      const Value number = r.at(2);
      w.fieldPut(2, Value(rt::padr(number.isString() ? number.asString() : DATATOSTR(number), 10)));
      if (r.at(3).isDate() && !r.at(3).asDate().empty()) {
        w.fieldPut(3, r.at(3));
        if (r.at(4).isDate()) w.fieldPut(4, r.at(4));
      }
      if (r.at(5).isString()) w.fieldPut(5, Value(rt::padr(r.at(5).asString(), 14)));
      w.fieldPut(6, Value::number(r.at(6).numberOr(0), 2));
      w.fieldPut(7, Value::number(r.at(7).numberOr(0), 2));
      w.fieldPut(8, r.at(1).isString() ? r.at(1) : Value(""));
      if (r.size() > 7 && r.at(8).isDate()) w.fieldPut(9, r.at(8));
      totalAmount = rt::money::add(totalAmount, r.at(6).numberOr(0));
      totalPayable = rt::money::add(totalPayable, r.at(7).numberOr(0));
    }
  }
  w.commit();
  w.goTop();
  if (w.lastRec() == 0) {
    noTurnoverData();
    return;
  }

  std::vector<Value> cols{Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)};
  std::vector<Value> colours(6);
  colours[0] = blockOf([] {
    table::WorkArea* c = table::workAreas().currentArea();
    return colourPair(c && c->deleted());
  });
  const Value sums = Value::array({Value::array({Value(6), footer(totalAmount)})});
  if (payable) {
    colours[1] = blockOf([] { return colourPair(ESZFIZNINCS()); });
    cols.emplace_back(7);
    cols.emplace_back(9);
    sums.asArray()->items.push_back(Value::array({Value(7), footer(totalPayable)}));
    colours.push_back(Value());
    colours.push_back(blockOf([] { return colourPair(ESZFIZKES()); }));
    const int work = wt.area;
    cols.push_back(Value::array({Value(txt("Késés;(nap)", "Versätung;(Tag)", "Defoult in pay.;(day)")), blockOf([work] {
                                   table::WorkArea* c = table::workAreas().area(work);
                                   return Value::number(c && !c->eof() ? delayDays(*c) : 0, 0);
                                 }),
                                 Value("N")}));
    colours.push_back(Value());
  }
  scope.declare("aTetSumBlock", sums);

  const int bottom = w.lastRec() > 15 ? 28 : 23;
  const Value window = Value::array({Value(2), Value(6), Value(bottom), Value(71), Value(), Value(true), Value(3), Value(1)});
  const int work = wt.area;
  const Value open = blockOf([work] {
    table::WorkArea* c = table::workAreas().area(work);
    if (!c || c->eof()) return Value();
    return util::callOrSay("VBIZDISP", {c->fieldGet(2), c->fieldGet(8)}, txt("A bizonylat megtekintése", "Die Belegansicht", "The document view"));
  });
  Value columns = Value::array(std::move(cols));
  Value browse;
  std::vector<Value> args{desc,
                          window,
                          Value::array({Value(title), callIfExists("WMG", {Value("KSO")})}),
                          columns,
                          browse,
                          Value(),
                          Value(false),
                          Value::array(std::move(colours)),
                          Value(false),
                          Value(),
                          Value(),
                          open,
                          Value(wt.area),
                          Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)))};
  areas.select(wt.area);
  util::callOrSay("TETBROWSE", std::move(args), txt("A tételes lista", "Die Postenliste", "The item list"));
}

VAB_REGISTER(partners_turnover_list) {
  rt::registerFunction("PFORGLIST", [](Args a) {
    PFORGLIST(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("ESZFIZNINCS", [](Args) { return Value(ESZFIZNINCS()); }, 0, 0);
  rt::registerFunction("ESZFIZKES", [](Args) { return Value(ESZFIZKES()); }, 0, 0);
}

}  // namespace vab::partners
