#include "sales/order_intake/order_reports.h"

#include <algorithm>
#include <functional>
#include <span>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales::order_intake {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace report_parts {

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }, std::move(src)));
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value fieldOfCurrent(int n) {
  table::WorkArea* w = current();
  return w && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}

Value desc(const char* name) {
  const Value d = rt::publics::get(name);
  return TableDesc::isDescriptor(d) ? d : Value();
}

Value range() { return Value::array({Value(true)}); }
Value checked(const Value& valid, const Value& picture) {
  return picture.isNil() ? Value::array({Value(), valid}) : Value::array({Value(), valid, picture});
}

}  // namespace report_parts

using namespace report_parts;

namespace {

constexpr int kF5 = -4;

Value computed(const std::string& heading, std::function<Value()> fn, const std::string& src, const char* type) {
  return Value::array({Value(heading), block(std::move(fn), src), Value(type)});
}

// The criteria text GENLEV gave back, and the values.
struct Criteria {
  Value felt;
  std::string text;
};
Criteria criteriaOf(const Value& asked) {
  Criteria c;
  if (!asked.isArray() || asked.asArray()->size() < 2) return c;
  c.felt = asked.asArray()->at(1);
  c.text = asked.asArray()->at(2).stringOr("");
  return c;
}

int count(const Value& a) { return a.isArray() ? static_cast<int>(a.asArray()->size()) : 0; }

}  // namespace

std::string reportTitle(bool lAj) { return std::string("Kimutatás ") + (lAj ? "az ajánlatokról" : "a megrendelésekről"); }

std::string noteColumnText(const std::string& text) {
  return std::string(rt::left(rt::strtran(text, "\r\n", " "), 40));
}

Value criteriaWindow(int right) {
  return Value::array({Value(7), Value(16), Value(12), Value(right), Value(), Value(true), Value(3), Value(1)});
}

Value partnerCheck() {
  return block([] {
    const Value partner = lookupTable("partner");
    if (partner.isNil()) return Value(true);
    return Value(rt::callFunction("KODELLEDIT", {partner, Value(false), Value(true), Value(), Value(2), partners::partnerPickColumns(), Value(2)}).logicalOr(true));
  }, "{||KODELLEDIT(partner,.F.,.T.,,2,aOszlop,2)}");
}

Value agentCheck() {
  return block([] {
    const Value agents = lookupTable("ugynokok");
    if (agents.isNil()) return Value(true);
    return Value(rt::callFunction("KODELLEDIT", {agents, Value(true), Value(true), Value(true)}).logicalOr(true));
  }, "{||KODELLEDIT(ugynokok,.T.,.T.,.T.)}");
}

Value articleCheck() {
  return block([] {
    const Value agtor = lookupTable("agtor");
    if (agtor.isNil()) return Value(true);
    return Value(rt::callFunction("KODELLEDIT", {agtor, Value(false), Value(true), Value(true), rt::callFunction("AGLSTSOR"),
                                  Value::array({Value(1), Value(2), Value(3), Value(4)})}).logicalOr(true));
  }, "{||KODELLEDIT(agtor,.F.,.T.,.T.,AGLSTSOR(),{1,2,3,4})}");
}

Value askCriteria(const Value& table, const Value& window, const std::string& title, const Value& fields, const Value& options) {
  std::vector<Value> args{Value(), table, window, Value(title), fields, options, Value(14), Value(25), Value(1), Value(1), Value("")};
  const Value felt = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
  return Value::array({felt, Value(args[10].stringOr(""))});
}

Value openOrderAction(int field, bool lAj) {
  return block([field, lAj] {
    return rt::callFunction("RENDFKARB", {fieldOfCurrent(field), Value(4), Value(lAj)});
  }, "{||RendFKarb(FieldGet(" + std::to_string(field) + "),4," + (lAj ? ".T." : ".F.") + ")}");
}

Value lookupTable(const char* name) {
  const Value d = desc(name);
  return d.isNil() || !VANDBFILE(TableDesc(d).file()) ? Value() : d;
}

Value lookupColumn(const char* table, int keyField, int showField) {
  const Value d = lookupTable(table);
  if (d.isNil()) return Value(keyField);
  return Value::array({d, Value(keyField), Value(showField)});
}

void runReportPass(ReportPass& p) {
  Value baseArea;
  DBSELECT(p.table, Value(false), Value(), Value(), &baseArea);
  std::string stamp = rt::clock::timeString().substr(0, 8);
  std::erase(stamp, ':');
  if (p.askSort) {
    std::vector<Value> sortArgs{p.sort, Value(count(p.fields))};
    rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
    p.sort = sortArgs[0];
  }
  rt::callFunction("ABLAKZAR");
  Value area;
  {
    // The report's title stands in this task's copy of the descriptor only: the table keeps
    // its own title everywhere else, and gets it back when the browse closes.
    DescView view(p.table);
    std::string title = p.title;
    if (p.sortInTitle) title += rt::callFunction("GLEVSORT", {p.table, p.fields, p.sort}).stringOr("");
    view.setTitle(title);
    DBSELECT(p.table, Value(false));
    std::vector<Value> queryArgs{p.sort, p.felt, Value(stamp), p.fields};
    area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(queryArgs)));
    stamp = queryArgs[2].stringOr(stamp);
    // No criterion and no sort column: the query hands back the table itself.
    const bool own = area.isNumeric() && baseArea.isNumeric() && area.asInt() == baseArea.asInt();
    table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asInt())) : nullptr;
    if (!work || (!own && work->lastRec() == 0)) {
      rt::callFunction("MMG", {Value(2)});
    } else {
      DBSELECT(p.table, Value(false));
      const Value maxRow = rt::callFunction("RMAXROW");
      const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
      const Value noEdit = rt::callFunction("MFILL", {p.columns});
      if (p.beforeBrowse) p.beforeBrowse(own ? Value() : area);
      rt::callFunction("KODBROWSE", {view.value(), win, Value::array({view.head().at(2), Value(p.help)}), p.columns, p.totals, Value(), Value(),
                                     Value(), Value(false), Value(), Value(), p.open, own ? Value() : area, noEdit});
    }
    if (own) area = Value();
  }
  rt::callFunction("WORKDEL", {Value(stamp), area});
  DBSELECT(p.table, Value(false));
}

// ---- the header report -----------------------------------------------------------------------

Value REND_KIM2(bool lAj) {
  const Value table = desc(lAj ? "rendfeja" : "rendfej");
  const Value fields = Value::array({Value(2), Value(21), Value(8), Value(6), Value(17), Value(5), Value(3), Value(19)});
  const Value options = Value::array({range(), Value(), range(), checked(partnerCheck()), checked(agentCheck()), Value(), range(), Value()});
  if (!lAj) {
    ABESZUR(fields, 2, Value(20));
    ABESZUR(options, 2, range());
  }
  const std::string title = reportTitle(lAj);
  const Criteria c = criteriaOf(askCriteria(table, criteriaWindow(), title, fields, options));
  return Value::array({c.felt, fields, Value(title), Value(c.text)});
}

void REND_KIM(bool lAj) {
  const Value table = desc(lAj ? "rendfeja" : "rendfej");
  if (table.isNil() || !DBSELECT(table, Value(false), Value(1))) return;
  if (table::WorkArea* w = current()) w->goTop();
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt");
  Value& aSor = scope.declare("aSor", Value::array());
  for (;;) {
    const Value r = REND_KIM2(lAj);
    const rt::Array& got = *r.asArray();
    aFelt = got.at(1);
    if (rt::isEmpty(aFelt)) {
      rt::callFunction("ABLAKZAR");
      break;
    }
    const Value subject = computed(std::string(lAj ? "Ajánlat" : "Megrendelés") + " tárgya", [] {
      return Value(noteColumnText(fieldOfCurrent(13).stringOr("")));
    }, "{||Left(StrTran(FieldGet(13),CRLF,' '),40)}", "C");
    ReportPass p;
    p.table = table;
    p.fields = got.at(2);
    p.felt = aFelt;
    p.sort = aSor;
    p.title = got.at(3).stringOr("") + got.at(4).stringOr("");
    p.columns = Value::array({Value(2), Value(5), lookupColumn("partner", 6, 3), Value(8), subject, lookupColumn("ugynokok", 17, 2),
                              Value(21), Value(20), Value(3), Value(4)});
    p.help = rt::callFunction("WMG", {Value("K")}).stringOr("") + "," + rt::callFunction("LMG", {Value(3)}).stringOr("");
    p.open = openOrderAction(2, lAj);
    runReportPass(p);
    aSor = p.sort;
  }
}

// ---- the item report -------------------------------------------------------------------------

Value REND_KIMT2(bool lAj) {
  const Value items = desc(lAj ? "rendteta" : "rendtet");
  const Value hdr = desc(lAj ? "rendfeja" : "rendfej");
  auto ofHeader = [&](int n) { return Value::array({hdr, Value(1), Value(n)}); };
  // The line value as the item columns define it (the ninth column of the item form).
  Value itemValue = Value(9);
  const Value fo = rt::publics::get("RendtetFoSp");
  if (fo.isArray() && fo.asArray()->size() >= 9) itemValue = fo.asArray()->at(9);
  const Value fields = Value::array({Value(1), Value(3), Value(4), itemValue, Value(9), ofHeader(8), ofHeader(17), ofHeader(21), ofHeader(6)});
  const Value options = Value::array({range(), checked(articleCheck()), range(), range(), Value(), range(), checked(agentCheck()), Value(),
                                      checked(partnerCheck())});
  if (!lAj) {
    ABESZUR(fields, 5, Value(10));
    ABESZUR(options, 5, range());
    ABESZUR(fields, 6, computed("Kész/Nem kész", [] { return Value(RTKESZ()); }, "{||RtKesz()}", "C"));
    ABESZUR(options, 6, checked(block([] { return Value(rt::callFunction("GLELL", {Value(" KN")}).logicalOr(true)); }, "{||GlEll(' KN')}"), Value("!")));
  }
  const std::string title = reportTitle(lAj);
  const Criteria c = criteriaOf(askCriteria(items, criteriaWindow(), title, fields, options));
  return Value::array({c.felt, fields, Value(title), Value(c.text)});
}

void REND_KIMT(bool lAj) {
  const Value items = desc(lAj ? "rendteta" : "rendtet");
  const Value hdr = desc(lAj ? "rendfeja" : "rendfej");
  if (items.isNil() || hdr.isNil()) return;
  const Value keys = rt::callFunction("SAVSETK");
  if (!DBSELECT(items, Value(false), Value(1))) {
    rt::callFunction("RESTSETK", {keys});
    return;
  }
  int width = 10;
  if (table::WorkArea* w = current()) width = static_cast<int>(rt::utf8Length(DATATOSTR(w->fieldGet(5))));
  const std::string cPic(static_cast<size_t>(std::max(1, width - 2)), '9');
  rt::PrivateScope scope;
  Value& aFelt = scope.declare("aFelt");
  Value& aSor = scope.declare("aSor", Value::array());
  for (;;) {
    const Value r = REND_KIMT2(lAj);
    const rt::Array& got = *r.asArray();
    aFelt = got.at(1);
    if (rt::isEmpty(aFelt)) {
      rt::callFunction("ABLAKZAR");
      break;
    }
    const Value task = computed("Feladat leírása", [] { return Value(noteColumnText(fieldOfCurrent(9).stringOr(""))); },
                                "{||Left(StrTran(FieldGet(9),CRLF,' '),40)}", "C");
    const Value unit = computed("Egységár", [hdr, cPic] { return VALTRANSFORM(Value::number(RENDTERT(hdr, 0)), cPic); },
                                "{||ValTransform(RendTErt(aDBFileF,0),cPic)}", "NT");
    const Value value = computed("Érték Ft", [hdr, cPic] { return VALTRANSFORM(Value::number(RENDTERT(hdr, 1)), cPic + "99"); },
                                 "{||ValTransform(RendTErt(aDBFileF,1),cPic+'99')}", "NT");
    const Value agentName = Value::array({hdr, Value(1), lookupColumn("ugynokok", 17, 2)});
    const Value customer = Value::array({hdr, Value(1), lookupColumn("partner", 6, 3)});
    const Value columns = Value::array({Value(1), task, Value(4), unit, value, Value::array({hdr, Value(1), Value(8)}), agentName, customer});
    const Value totals = Value::array({value});
    std::string help = rt::callFunction("WMG", {Value("K")}).stringOr("") + "," + rt::callFunction("LMG", {Value(3)}).stringOr("");
    if (!lAj) {
      ABESZUR(columns, 7, computed("Kész/;N.kész", [] { return Value(RTKESZ()); }, "{||RtKesz()}", "C"));
      help += ",F5:Céllista";
      columns.asArray()->items.emplace_back(11);
      totals.asArray()->items.emplace_back(11);
    }
    ReportPass p;
    p.table = items;
    p.fields = got.at(2);
    p.felt = aFelt;
    p.sort = aSor;
    p.title = got.at(3).stringOr("") + got.at(4).stringOr("");
    p.columns = columns;
    p.totals = totals;
    p.help = help;
    p.open = openOrderAction(1, lAj);
    if (!lAj) {
      // The work-in-progress print of the orders whose items the list shows.
      p.beforeBrowse = [hdr](const Value& area) {
        rt::callFunction("SETKEY_R", {Value(kF5), block([hdr, area] {
                         return util::callOrSay("LUZRENDPR", {area, hdr}, "A munkalap nyomtatása");
                       }, "{||LUZRENDPR(nWork,aDBFileF)}")});
      };
    }
    rt::PrivateScope passScope;
    passScope.declare("aDBFileF", hdr);
    passScope.declare("cPic", Value(cPic));
    runReportPass(p);
    aSor = p.sort;
  }
  rt::callFunction("RESTSETK", {keys});
}

std::string RTKESZ() { return rt::isEmpty(fieldOfCurrent(10)) ? "N" : "K"; }

double RENDTERT(const Value& aHeader, int nMode) {
  const Value number = fieldOfCurrent(1);
  const Value multiplier = TableDesc::isDescriptor(aHeader) ? lookup::KODKIF(aHeader, number, Value(16), Value(false)) : Value();
  double value = nMode == 0 ? prices::KEREK1AR() : prices::NET1AR();
  if (multiplier.isNumeric() && !rt::isEmpty(multiplier))
    value = rt::roundHalfAway(rt::money::times(value, multiplier.asNumber()), 0);
  return value;
}

VAB_REGISTER(order_intake_order_reports) {
  rt::registerEntryPoint("REND_KIM", [](Args a) {
    REND_KIM(a[1].logicalOr(false));
    return Value();
  }, 0, 1);
  rt::registerEntryPoint("REND_KIMT", [](Args a) {
    REND_KIMT(a[1].logicalOr(false));
    return Value();
  }, 0, 1);
  rt::registerFunction("REND_KIM2", [](Args a) { return REND_KIM2(a[1].logicalOr(false)); }, 0, 1);
  rt::registerFunction("REND_KIMT2", [](Args a) { return REND_KIMT2(a[1].logicalOr(false)); }, 0, 1);
  rt::registerFunction("RTKESZ", [](Args) { return Value(RTKESZ()); }, 0, 0);
  rt::registerFunction("RENDTERT", [](Args a) { return Value::number(RENDTERT(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
}

}  // namespace vab::sales::order_intake
