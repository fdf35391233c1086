#include "stock/bom/requirements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/bom/list_loop.h"
#include "stock/bom/planning.h"
#include "stock/bom/rows.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::bom {

using rt::Args;
using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

constexpr int kF3 = -2, kF4 = -3;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value pub(const char* name) { return rt::publics::get(name); }
std::string text(const Value& v) { return v.stringOr(""); }

std::string articleText(const Value& v) { return CIKK_TO_C(v); }

// The product's key in the bill table's product order.
Value billKey(table::WorkArea& bill, const Value& product) {
  if (product.isString()) return product;
  const table::FieldDef f = bill.fieldDef(1);
  if (f.type == 'N') return product;
  return Value(rt::padr(articleText(product), static_cast<size_t>(f.len)));
}

void say(const std::string& message) { callIfExists("RMESSAGEBOX", {Value(), Value(), Value(message)}); }

}  // namespace

std::string cycleMessage(const std::vector<std::string>& cycle) {
  std::vector<Value> path;
  for (const std::string& a : cycle) path.emplace_back(a);
  return cycleText(path);
}

bool ALBEIR(const Value& material, double quantity, const Value& desc, int area, Explosion& run) {
  (void)desc;
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* r = areas.area(area);
  if (!r) {
    run.failed = true;
    return false;
  }
  areas.select(area);
  const table::FieldDef amount = r->fieldDef(2);
  const Value key = keyValue(r->fieldDef(1), material);
  bool ok = true;
  if (r->seek(key, false)) {
    const double sum = rt::money::add(r->fieldGet(2).numberOr(0), quantity);
    if (!table::numberFits(rt::roundHalfAway(sum, amount.dec), amount)) {
      run.failed = true;
      run.tooLarge = articleText(material);
      ok = false;
    } else if (DB_IO(Value(area), DBIO_RLOCK)) {
      r->fieldPut(2, Value::number(sum, amount.dec));
      DB_IO(Value(area), DBIO_COMMIT);
      DB_IO(Value(area), DBIO_UNLOCK);
    } else {
      ++run.refused;
    }
  } else if (!table::numberFits(rt::roundHalfAway(quantity, amount.dec), amount)) {
    run.failed = true;
    run.tooLarge = articleText(material);
    ok = false;
  } else {
    // A row that cannot be added stops the run (a requirement without this material would be
    // wrong), with a message of the run's own rather than the end of the program.
    try {
      ok = DB_IO(Value(area), DBIO_APPEND);
      if (ok) {
        r->fieldPut(1, key);
        r->fieldPut(2, Value::number(quantity, amount.dec));
        DB_IO(Value(area), DBIO_COMMIT);
        DB_IO(Value(area), DBIO_UNLOCK);
      }
    } catch (const rt::RuntimeError&) {
      ok = false;
    }
    if (!ok) run.failed = true;
  }
  areas.select(here);
  return ok;
}

bool ALAPOZ(const Value& product, double quantity, const Value& desc, int area, Explosion& run) {
  VAB_PROC("ALAPOZ");
  if (run.stopped()) return false;
  const std::string id = articleText(product);
  const auto seen = std::find(run.path.begin(), run.path.end(), id);
  if (seen != run.path.end()) {
    // A product among its own components: the stored bill is damaged; the walk ends here.
    run.cycle.assign(seen, run.path.end());
    run.cycle.push_back(id);
    return false;
  }
  const Value beepul = pub("beepul");
  Value save;
  if (!TableDesc::isDescriptor(beepul) || !DBSET(beepul, save, Value(1))) return false;
  auto& areas = table::workAreas();
  const int billArea = areas.current();
  table::WorkArea* b = areas.currentArea();
  run.path.push_back(id);
  if (b->seek(billKey(*b, product), false)) {
    for (; !b->eof() && !run.stopped() && articleText(b->fieldGet(1)) == id; b->skip(1)) {
      if (b->deleted()) continue;
      const Value component = b->fieldGet(2);
      const double per = b->fieldGet(3).numberOr(0);
      if (!hasBill(component)) {
        if (per != 0) ALBEIR(component, quantity * per, desc, area, run);
      } else {
        // A sub-assembly is exploded further, also with quantity 0: its materials get their rows.
        ALAPOZ(component, quantity * per, desc, area, run);
      }
      areas.select(billArea);
    }
  }
  run.path.pop_back();
  areas.select(billArea);
  DBREST(save);
  return !run.stopped();
}

void ASZUKS(const Value& aDbFile, const Value& nWork) {
  VAB_PROC("ASZUKS");
  if (!TableDesc::isDescriptor(aDbFile)) return;
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  const table::FieldDef key = articleKeyField();
  const bool hun = hungarian();
  const Value titles = arr({Value(hun ? "Cikkszám" : "Artikelnummer"), Value(hun ? "Mennyiség" : "Menge")});
  const Value headings = arr({Value(widenedHeading(hun ? "Cikk" : "Art.num.")), Value(hun ? "Mennyiség" : "Menge")});
  rt::PrivateScope scope;
  Value& awdbfile = scope.declare("awdbfile");
  PlanTable need({key, {"MENNYISEG", 'N', 11, 3}}, "Kiválasztott termékek anyagszükséglete", titles, headings, true);
  if (!need) {
    if (areas.area(callerArea)) areas.select(callerArea);
    return;
  }
  awdbfile = need.descriptor();
  Value planSave, planAreaV;
  if (!DBSET(aDbFile, planSave, Value(1), &planAreaV)) {
    if (areas.area(callerArea)) areas.select(callerArea);
    return;
  }
  const int planArea = static_cast<int>(planAreaV.numberOr(areas.current()));
  const int workNo = static_cast<int>(nWork.numberOr(0));
  const bool separate = workNo > 0 && workNo != planArea && areas.area(workNo);
  table::WorkArea* plan = areas.area(planArea);
  table::WorkArea* walk = separate ? areas.area(workNo) : plan;
  const uint32_t walkRec = walk->recNo();
  Explosion run;
  for (walk->goTop(); !walk->eof() && !run.stopped(); walk->skip(1)) {
    if (separate) plan->goTo(static_cast<uint32_t>(walk->fieldGet(1).numberOr(0)));
    if (plan->eof()) continue;
    const double planned = plan->fieldGet(2).numberOr(0);
    if (planned > 0) ALAPOZ(plan->fieldGet(1), planned, awdbfile, need.area(), run);
    areas.select(planArea);
  }
  if (separate) walk->goTo(walkRec);
  areas.select(planArea);
  DBREST(planSave);
  if (!run.cycle.empty()) {
    say(cycleMessage(run.cycle));
  } else if (run.failed) {
    say(run.tooLarge.empty() ? "Az anyagszükséglet táblájába nem vehető fel új sor !|Az anyagszükséglet nem számítható ki."
                             : "A(z) " + run.tooLarge + " anyag szükséglete nem fér el a mennyiség mezőben !|Az anyagszükséglet nem számítható ki.");
  } else {
    if (run.refused > 0)
      say(std::to_string(run.refused) + " anyagmennyiség zárolás hiányában kimaradt az anyagszükségletből !");
    areas.select(need.area());
    DB_IO(Value(need.area()), DBIO_COMMIT);
    areas.currentArea()->goTop();
    SZUKS_LEV(awdbfile);
  }
  if (areas.area(callerArea)) areas.select(callerArea);
}

Value SZUKS_LEV2(const Value& x, const Value& aDbFile) {
  const Value fields = arr({Value(1), Value(2)});
  const Value attrs = arr({arr({Value(true), codeBlock([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }, "{||AGKOD_E()}"),
                                util::varValue("P_ASZAM_")}),
                           arr({Value(true), Value(), Value("99999999.999")})});
  return criteriaDialog(x, aDbFile, TableDesc(aDbFile).title() + " leválogatás", fields, attrs, 15);
}

void SZUKS_LEV(const Value& aDbFile) {
  VAB_PROC("SZUKS_LEV");
  if (!TableDesc::isDescriptor(aDbFile)) return;
  const Value agtor = pub("agtor");
  std::vector<Value> cols = articleColumns(aDbFile, 1);
  cols.push_back(Value(2));
  cols.push_back(arr({agtor, Value(1), Value(3)}));
  cols.push_back(stockColumn(1, false));
  const Value columns = Value::array(std::move(cols));
  rt::PrivateScope scope;
  scope.declare("aSor");
  scope.declare("aFelt");
  scope.declare("AE", arr({Value(0), Value(0)}));
  if (!DBSELECT(aDbFile, Value(false), Value(1))) return;
  const int needArea = table::workAreas().current();
  const Value keys = callIfExists("SAVSETK");
  runSelectionLoop(needArea, [&] { return SZUKS_LEV2(Value(), aDbFile); }, [&](const ListPass& pass) {
    callIfExists("SETKEY_R", {Value(kF3), codeBlock([] { return callOrSay("RAKT_LST", {Value(0), fieldOf(1), Value(4)}, "A készlet lista"); },
                                                    "{||Rakt_Lst(0,FieldGet(1),4)}")});
    callIfExists("SETKEY_R", {Value(kF4), codeBlock([] { return callOrSay("FORGLISTA", {Value(0), fieldOf(1)}, "A forgalmi lista"); },
                                                    "{||ForgLista(0,FieldGet(1))}")});
    const Value enter = codeBlock([] { return callOrSay("AGTOR_KARB", {fieldOf(1), Value(4)}, "Az árutörzs"); }, "{||Agtor_Karb(FieldGet(1),4)}");
    const std::string help = text(callIfExists("WMG", {Value("K")})) + "," + text(callIfExists("LMG", {Value(3)})) +
                             ",F3:Készlet adatok,F4:Forgalom adatok";
    DescView view(aDbFile);
    const std::string title = pass.heading + text(callIfExists("GLEVSORT", {aDbFile, pass.fields, pass.order}));
    view.setTitle(title);
    const Value colour = codeBlock([] { return colourPair(hasBill(fieldOf(1))); }, "{||if(VanBee(FieldGet(1)),{1,2},{3,4})}");
    callIfExists("KODBROWSE", {view.value(), listWindow(77), arr({Value(title), Value(help)}), columns, Value(), Value(), Value(), arr({colour}),
                               Value(false), Value(), Value(), enter, pass.work,
                               readOnly(columns.asArray()->size())});
  });
  callIfExists("RESTSETK", {keys});
}

VAB_REGISTER(stock_bom_requirements) {
  rt::registerFunction("ASZUKS", [](Args a) { ASZUKS(a[1], a[2]); return Value(); }, 1, 2);
  rt::registerFunction("ALAPOZ", [](Args a) {
    Explosion run;
    const bool ok = ALAPOZ(a[1], a[2].numberOr(0), a[3], static_cast<int>(a[4].numberOr(0)), run);
    if (!run.cycle.empty()) say(cycleMessage(run.cycle));
    return Value(ok);
  }, 4, 4);
  rt::registerFunction("ALBEIR", [](Args a) {
    Explosion run;
    ALBEIR(a[1], a[2].numberOr(0), a[3], static_cast<int>(a[4].numberOr(0)), run);
    return Value();
  }, 4, 4);
  rt::registerFunction("SZUKS_LEV", [](Args a) { SZUKS_LEV(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("SZUKS_LEV2", [](Args a) { return SZUKS_LEV2(a[1], a[2]); }, 0, 2);
}

}  // namespace vab::stock::bom
