#include "stock/bom/planning.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/bom/list_loop.h"
#include "stock/bom/rows.h"
#include "stock/bom/requirements.h"
#include "stock/lots/disposition_tables.h"
#include "stock/movements/movement_rules.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

constexpr int kF5 = -4, kF6 = -5, kF7 = -6;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value pub(const char* name) { return rt::publics::get(name); }
using rt::text;
using util::item;

std::string timeDigits() {
  std::string t = lots::timedPrefix("");
  return t;
}

// "K" for an article used as a component in no bill, else "A".
std::string finishedOrMaterial(const Value& article) {
  const int here = table::workAreas().current();
  const bool finished = KESZT(article);
  table::workAreas().select(here);
  return finished ? "K" : "A";
}

// The progress window's update step: a fiftieth of the records, at least 2.
long progressStep(long records) { return std::max(2L, records / 50); }

}  // namespace

table::FieldDef articleKeyField() {
  const Value sample = util::varValue("A_KULCS");
  if (sample.isNumeric()) {
    const int width = static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("")));
    return {"CIKKSZAM", 'N', width > 0 ? width : 10, 0};
  }
  const int width = static_cast<int>(rt::utf8Length(sample.stringOr("")));
  return {"CIKKSZAM", 'C', width > 0 ? width : 14, 0};
}

std::string widenedHeading(const std::string& heading) {
  const table::FieldDef key = articleKeyField();
  if (key.type != 'C' || key.len <= 8) return heading;
  return rt::padr(heading, static_cast<size_t>(key.len < 12 ? key.len + 1 : key.len + 2));
}

// The article number as the key field holds it.
Value keyValue(const table::FieldDef& key, const Value& article) {
  if (key.type == 'N') return article.isNumeric() ? article : Value(rt::parseNumber(rt::alltrim(article.stringOr(""))), 0);
  const std::string t = article.isNumeric() ? rt::fixedText(article.asNumber(), 0) : std::string(rt::rtrim(article.stringOr("")));
  return Value(rt::padr(t, static_cast<size_t>(key.len)));
}

PlanTable::PlanTable(const std::vector<table::FieldDef>& fields, const std::string& title, const Value& fieldTitles, const Value& headings,
                     bool unique) {
  const std::string digits = timeDigits();
  const std::string first = item(fieldTitles, 1).stringOr("");
  lots::WorkTable t = lots::createWorkTable("WD" + digits, fields, title, fieldTitles, headings,
                                            {lots::IndexDef{fields.front().name, first, "WI" + digits}});
  alias_ = t.alias;
  desc_ = t.descriptor;
  area_ = t.area;
  if (area_ && unique && TableDesc::isDescriptor(desc_) && TableDesc(desc_).indexCount() >= 1) {
    rt::Array& ix = TableDesc(desc_).indexArray(1);
    if (ix.size() < 4) ix.items.resize(4);
    ix.at(4) = Value(true);
  }
}

PlanTable::~PlanTable() {
  if (!alias_.empty()) lots::dropWorkTable(alias_);
}

std::vector<std::string> PlanTable::files() const { return lots::workTableFiles(alias_); }

void TERVEZ() {
  VAB_PROC("TERVEZ");
  const Value agtor = pub("agtor");
  if (!TableDesc::isDescriptor(agtor)) return;
  const table::FieldDef key = articleKeyField();
  const bool hun = hungarian();
  const Value titles = arr({Value(hun ? "Termékszám" : "Artikelnummer"), Value(hun ? "Mennyiség" : "Menge")});
  Value headings = arr({Value(hun ? "Termék" : "Art.num."), Value(hun ? "Mennyiség" : "Menge")});
  if (key.type == 'C' && key.len > 8) headings = arr({Value(widenedHeading(titles.asArray()->at(1).asString())), titles.asArray()->at(2)});
  rt::PrivateScope scope;
  Value& awdbfile = scope.declare("awdbfile");
  const int callerArea = table::workAreas().current();
  PlanTable plan({key, {"MENNYISEG", 'N', 11, 3}}, "Beépüléses anyagok", titles, headings, false);
  if (!plan) return;
  awdbfile = plan.descriptor();
  auto& areas = table::workAreas();
  Value planSave;
  if (!DBSET(plan.descriptor(), planSave, Value(1))) return;
  Value agSave;
  if (!DBSET(agtor, agSave, Value(1))) {
    DBREST(planSave);
    return;
  }
  const int agArea = areas.current();
  table::WorkArea* ag = areas.currentArea();
  const long records = static_cast<long>(ag->lastRec());
  const long step = progressStep(records);
  callIfExists("MOZIZ", {Value("E"), Value("Beépüléses anyagok"), Value(agArea)});
  long done = 0;
  for (ag->goTop(); !ag->eof();) {
    const Value number = ag->fieldGet(1);
    if (hasBill(number)) {
      areas.select(plan.area());
      // A product that cannot be added is left out; the run goes on.
      if (DB_IO(Value(plan.area()), DBIO_APPEND)) {
        table::WorkArea* p = areas.currentArea();
        p->fieldPut(1, keyValue(key, number));
        p->fieldPut(2, Value::number(0, 3));
      }
      areas.select(agArea);
    }
    ag->skip(1);
    if (done % step == 0) callIfExists("MOZIZ", {Value(static_cast<long long>(done))});
    ++done;
  }
  callIfExists("MOZIZ", {Value(static_cast<long long>(records))});
  callIfExists("MOZIZ", {Value("U")});
  DBREST(agSave);
  areas.select(plan.area());
  DB_IO(Value(plan.area()), DBIO_COMMIT);
  DB_IO(Value(plan.area()), DBIO_UNLOCK);
  areas.currentArea()->goTop();
  TERV_LEV(plan.descriptor());
  if (areas.area(plan.area())) {
    areas.select(plan.area());
    DBREST(planSave);
  }
  if (areas.area(callerArea)) areas.select(callerArea);
}

Value TERV_LEV2(const Value& x, const Value& aDbFile) {
  const Value fields = arr({Value(1),
                            computedColumn("Késztermék (K/A)", [] { return Value(finishedOrMaterial(fieldOf(1))); }, "{||if(Keszt(FieldGet(1)),'K','A')}",
                                           "C"),
                            Value(2)});
  const Value attrs =
      arr({arr({Value(true), codeBlock([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AGKOD_E()}")}),
           arr({Value(), codeBlock([] { return Value(util::logicalIfExists("GLELL", {Value(" KA")}, true)); }, "{||GlEll(' KA')}"), Value("@!")}),
           arr({Value(true), Value(), Value("99999999.999")})});
  // The dialog is titled with the table's title: its file name is the run's own work name.
  return criteriaDialog(x, aDbFile, TableDesc(aDbFile).title(), fields, attrs, 20);
}

void NULLAZ(const Value& aDbFile, const Value& fieldNo) {
  VAB_PROC("NULLAZ");
  const Value browse = callIfExists("GETKBROWS");
  Value save, area;
  if (!TableDesc::isDescriptor(aDbFile) || !DBSET(aDbFile, save, Value(1), &area)) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  const int n = static_cast<int>(fieldNo.numberOr(0));
  const long records = static_cast<long>(wa->lastRec());
  const long step = progressStep(records);
  callIfExists("MOZIZ", {Value("E"), Value("Nullázás"), area});
  long done = 0;
  if (n >= 1 && n <= wa->fieldCount()) {
    for (wa->goTop(); !wa->eof();) {
      // Rows already empty are neither locked nor written; a row that cannot be locked keeps its value.
      if (!rt::isEmpty(wa->fieldGet(n)) && DB_IO(area, DBIO_RLOCK)) {
        const table::FieldDef f = wa->fieldDef(n);
        wa->fieldPut(n, f.type == 'N' ? Value::number(0, f.dec) : Value());
        DB_IO(area, DBIO_COMMIT);
        DB_IO(area, DBIO_UNLOCK);
      }
      wa->skip(1);
      if (done % step == 0) callIfExists("MOZIZ", {Value(static_cast<long long>(done))});
      ++done;
    }
  }
  callIfExists("MOZIZ", {Value(static_cast<long long>(records))});
  callIfExists("MOZIZ", {Value("U")});
  DBREST(save);
  if (browse.isObject()) form::callObj(browse, "RefreshAll");
}

void TERV_LEV(const Value& aDbFile) {
  VAB_PROC("TERV_LEV");
  if (!TableDesc::isDescriptor(aDbFile)) return;
  Value window = listWindow(77);
  const Value agtor = pub("agtor");
  std::vector<Value> cols = articleColumns(aDbFile, 1);
  cols.push_back(computedColumn("Készt/;Anyag", [] { return Value(finishedOrMaterial(fieldOf(1))); },
                                "{||if(Keszt(FieldGet(1)),'K','A')}", "C"));
  cols.push_back(Value(2));
  cols.push_back(arr({agtor, Value(1), Value(3)}));
  cols.push_back(stockColumn(1, true));
  cols.push_back(computedColumn("Készíthető", [] { return Value::number(producible(fieldOf(1), false)); },
                                "{||KeszM(.T.,AnyagRak(),FieldGet(1),@AE,1)[1]}", "N"));
  const Value columns = Value::array(std::move(cols));
  rt::PrivateScope scope;
  scope.declare("aSor");
  scope.declare("aFelt");
  scope.declare("AE", arr({Value(0), Value(0)}));
  scope.declare("GetElfFL");
  scope.declare("nBrMove", Value(0));
  Value save;
  if (!DBSET(aDbFile, save, Value(1))) return;
  const int planArea = table::workAreas().current();
  const Value keys = callIfExists("SAVSETK");
  const bool nested = VOLTPROC(arr({Value("TERV_LEV")}), Value(2));
  runSelectionLoop(planArea, [&] { return TERV_LEV2(Value(), aDbFile); }, [&](const ListPass& pass) {
    const Value work = pass.work;
    callIfExists("SETKEY_R", {Value(kF5), codeBlock([aDbFile] { return NULLAZ(aDbFile, Value(2)), Value(); }, "{||Nullaz(awdbfile,2)}")});
    callIfExists("SETKEY_R", {Value(kF6), codeBlock([aDbFile] { return TERV_LEV(aDbFile), Value(); }, "{||Terv_Lev(awdbfile)}")});
    callIfExists("SETKEY_R", {Value(kF7), codeBlock([aDbFile, work] { return ASZUKS(aDbFile, work), Value(); }, "{||ASzuks(awdbfile,nWork)}")});
    const Value enter = codeBlock([] { return callOrSay("AGTOR_KARB", {fieldOf(1), Value(4)}, "Az árutörzs"); }, "{||Agtor_Karb(FieldGet(1),4)}");
    const std::string help = text(callIfExists("WMG", {Value("K")})) + "," + text(callIfExists("LMG", {Value(3)})) +
                             ",F5:Nulláz,F6:Válogat,F7:Anyagszükséglet";
    DescView view(aDbFile);
    const std::string title = pass.heading + text(callIfExists("GLEVSORT", {aDbFile, pass.fields, pass.order}));
    view.setTitle(title);
    const Value colour = codeBlock([] { return colourPair(hasBill(fieldOf(1))); }, "{||if(VanBee(FieldGet(1)),{1,2},{3,4})}");
    Value edit = readOnly(columns.asArray()->size());
    edit.asArray()->at(4) = Value();  // the planned quantity is typed in the cell
    Value win = Value::array(window.asArray()->items);
    if (nested) {
      // A list opened from the list starts below the window on top of the stack.
      const int top = static_cast<int>(item(callIfExists("GETABLAK"), 1).numberOr(0));
      win.asArray()->at(1) = Value(top > 19 ? top : top + 1);
    }
    callIfExists("KODBROWSE", {view.value(), win, arr({Value(title), Value(help)}), columns, Value(), Value(), Value(), arr({colour}),
                               Value(false), Value(), Value(), enter, work, edit});
  });
  callIfExists("RESTSETK", {keys});
  if (table::workAreas().area(planArea)) {
    table::workAreas().select(planArea);
    DBREST(save);
  }
}

VAB_REGISTER(stock_bom_planning) {
  rt::registerEntryPoint("TERVEZ", [](Args) { TERVEZ(); return Value(); }, 0, 0);
  rt::registerFunction("TERV_LEV", [](Args a) { TERV_LEV(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("TERV_LEV2", [](Args a) { return TERV_LEV2(a[1], a[2]); }, 0, 2);
  rt::registerFunction("NULLAZ", [](Args a) { NULLAZ(a[1], a[2]); return Value(); }, 2, 2);
}

}  // namespace vab::stock::bom
