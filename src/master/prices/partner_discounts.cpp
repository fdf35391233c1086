#include "master/prices/partner_discounts.h"

#include <algorithm>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::prices {

using rt::Value;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}
Value var(const char* name) {
  Value v;
  rt::findVar(name, v);
  return v;
}
Value discountTable() {
  const Value d = var("partkedv");
  return TableDesc::isDescriptor(d) ? d : Value();
}
size_t titleCount(const Value& desc) {
  const Value& titles = TableDesc(desc).array().at(2);
  return titles.isArray() ? titles.asArray()->size() : 0;
}
// The discount columns a form or list shows: from 2 to the last one both the titles and the
// table have.
int lastColumn(const Value& desc, const table::WorkArea& wa) {
  return std::min(static_cast<int>(titleCount(desc)), wa.fieldCount());
}

}  // namespace

std::string PK_WMG(int n) {
  switch (n) {
    case 1: return "Kedvezmény adat ";
    case 2: return "Nemlétező partner";
    case 3: return "Kedvezmény leválogatás";
    default: return {};
  }
}

int ACSOPKERES(const Value& group) {
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.currentArea();
  const std::string code = group.isString() ? group.asString() : DATATOSTR(group);
  if (util::logicalIfExists("LVOZOVE", {}, false)) {
    if (wa && wa->fieldPos("PCSOP11") > 0) {
      const std::string name = "PCSOP" + std::string(rt::alltrim(rt::strtran(code, "/", "")));
      return wa->fieldPos(name) - 1;
    }
    const double n = rt::val(code).value;
    return n > 0 && n < 10 ? static_cast<int>(n) : 0;
  }
  // Column k + 1 belongs to the group stored as record k of the group table.
  const Value groups = rt::publics::get("arucsop");
  if (!TableDesc::isDescriptor(groups)) return 0;
  const int back = areas.current();
  int result = 0;
  if (DBSELECT(groups, Value(false), Value(1))) {
    table::WorkArea* g = areas.currentArea();
    for (g->goTop(); !g->eof(); g->skip(1)) {
      const Value c = g->fieldGet(1);
      if (c.isString() && c.asString().rfind(code, 0) == 0) {
        result = static_cast<int>(g->recNo());
        break;
      }
    }
  }
  areas.select(back);
  return result;
}

double PARTKEDVAD(const Value& partner, const Value& article) {
  const Value desc = discountTable();
  if (desc.isNil()) return 0;
  Value save;
  double result = 0;
  if (DBSET(desc, save, Value(1))) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa->seek(partner, false)) {
      const Value agtor = rt::publics::get("agtor");
      Value group;
      if (TableDesc::isDescriptor(agtor)) {
        const int here = table::workAreas().current();
        group = lookup::KODKIF(agtor, article, Value(8), Value(false));
        table::workAreas().select(here);
      }
      // An unknown article or one without a group matches no column.
      if (group.isString() && !rt::isEmpty(group)) {
        const int p = ACSOPKERES(group);
        wa = table::workAreas().currentArea();
        if (p > 0 && p + 1 <= wa->fieldCount()) result = wa->fieldGet(p + 1).numberOr(0);
      }
    }
  }
  DBREST(save);
  return result;
}

bool PARTKEDV(int mode, const Value& partner) {
  const Value desc = discountTable();
  if (desc.isNil()) return false;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(titleCount(desc))));
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  if (mode == 1 && !rt::isEmpty(partner) && wa->seek(partner, false)) mode = 2;
  bool locked = false;
  if (mode == 2 || mode == 3) {
    if (wa->eof() || !DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  // The partner code must exist in the partner table; its name stands beside it.
  std::vector<Value> f;
  f.push_back(arr({Value(1), Value(), Value(rt::macroBlock("{||KodEllEdit(partner,.F.,.F.,NIL,2,{1,2,3,4},2)}")), Value(),
                   arr({var("partner"), Value(2)})}));
  const int last = lastColumn(desc, *wa);
  for (int k = 2; k <= last; ++k) f.push_back(arr({Value(k)}));
  Value win = window(10, 20, 16, 61);
  Value positions;
  // More than 22 fields do not fit the narrow window: two columns side by side.
  if (f.size() > 22) {
    win = window(10, 0, 16, 78);
    std::vector<Value> pos(f.size());
    for (size_t i = 3; i <= f.size(); i += 2) pos[i - 1] = arr({Value(0), Value(37)});
    positions = arr(std::move(pos));
  }
  const Value fields = arr(std::move(f));
  call("AGETGEN", {desc, fields, Value(mode)});
  if (mode == 1 && !rt::isEmpty(partner)) {
    if (Value* get = rt::varRef("aGet"); get && get->isArray() && get->asArray()->size() >= 1) get->asArray()->at(1) = partner;
  }
  // A code given or stored stays as it is.
  if ((mode == 1 && !rt::isEmpty(partner)) || mode == 2) setElem(fields.asArray()->at(1), 7, Value(true));
  const uint32_t here = wa->recNo();
  const Value actions = var("KarbAkcio");
  const std::string action =
      actions.isArray() && mode >= 1 && static_cast<size_t>(mode) <= actions.asArray()->size() ? actions.asArray()->at(mode).stringOr("") : "";
  const int result = static_cast<int>(
      call("AGETINP", {desc, win, arr({Value(PK_WMG(1) + action), Value("")}), fields, Value(mode), positions}).numberOr(27));
  wa = table::workAreas().currentArea();
  if (wa && wa->recNo() != here && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value(static_cast<int>(wa->recNo()));
  bool changed = false, written = false;
  if ((mode == 1 || mode == 2) && result == 3) {
    if (mode == 1) locked = DB_IO(desc, DBIO_APPEND);
    if (locked) {
      call("AGETFELD", {fields, Value(mode)});
      DB_IO(desc, DBIO_COMMIT);
      changed = written = true;
    }
  } else if (mode == 3 && result == 3) {
    // Only a form left by accepting it deletes: Esc leaves the row alone.
    if (call("MMG", {Value(1)}).logicalOr(false)) {
      table::workAreas().currentArea()->deleteRecord();
      DB_IO(desc, DBIO_COMMIT);
      changed = true;
    }
  }
  if (!written) call("AGETMEGJR");
  call("ABLAKZAR");
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save);
  if (mode <= 3 && result == 3) util::callIfExists("REFRESHBROWSE", {desc, Value(static_cast<int>(here)), Value(true)});
  return changed;
}

namespace {
// The menu entries say so when the installation keeps no discount table.
bool tableThere() {
  if (!discountTable().isNil()) return true;
  call("RMESSAGEBOX", {Value(), Value(), Value("Nincs partner kedvezmény állomány (PARTKEDV.DBF) !")});
  return false;
}
}  // namespace

void PKEDVFELV() {
  if (!tableThere()) return;
  while (PARTKEDV(1)) {
  }
}

void PKEDVLST(int mode) {
  if (!tableThere()) return;
  const Value desc = discountTable();
  if (mode < 2 || mode > 4) mode = 4;
  Value save;
  if (!DBSET(desc, save, Value(1))) {
    DBREST(save);
    return;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  std::vector<Value> columns{Value(1)};
  const Value partner = var("partner");
  std::string heading = "Rövid név";
  if (TableDesc::isDescriptor(partner)) {
    const Value& heads = TableDesc(partner).array().at(3);
    if (heads.isArray() && heads.asArray()->size() >= 3) heading = heads.asArray()->at(3).stringOr(heading);
  }
  columns.push_back(arr({Value(heading), Value(rt::macroBlock("{||KODKIF(partner,FieldGet(1),3,.F.)}")), Value("C")}));
  const int last = lastColumn(desc, *wa);
  for (int k = 2; k <= last; ++k) columns.push_back(Value(k));
  Value cols = arr(std::move(columns));
  const Value colours = arr({Value(rt::macroBlock("{||IIF(Deleted(),{1,2},{3,4})}"))});
  Value edit;
  if (!util::logicalIfExists("FOFADO", {}, false)) edit = Value::array(std::vector<Value>(cols.asArray()->size(), Value(false)));
  // Deleted rows show in the viewing and deleting lists, in their own colours; the setting and
  // F3 are put back however the list ends.
  struct ListState {
    rt::Settings& settings = rt::currentTask().settings;
    bool hidden = settings.deleted;
    bool f3 = false;
    Value oldF3;
    ~ListState() {
      settings.deleted = hidden;
      if (f3) SETKEY_R(-2, oldF3);
    }
  } state;
  if (mode != 2) state.settings.deleted = false;
  wa->goTop();
  if (mode == 2) {
    state.oldF3 = SETKEY_R(-2);
    state.f3 = true;
    SETKEY_R(-2, Value(rt::macroBlock("{||PARTKEDV(1)}")));
  }
  const std::string help = call("WMG", {Value("K")}).stringOr("") + (mode == 2 ? ",F3:Felvitel," : ",") +
                           call("LMG", {Value(mode - 1)}).stringOr("");
  call("KODBROWSE", {desc, window(1, 5, 24, 75), arr({Value(TableDesc(desc).title()), Value(help)}), cols, Value(), Value(), Value(),
                     colours, Value(), Value(), Value(), Value(rt::macroBlock("{||PARTKEDV(" + std::to_string(mode) + ")}")),
                     Value(table::workAreas().current()), edit});
  DBREST(save);
}

VAB_REGISTER(prices_partner_discounts) {
  using rt::Args;
  rt::registerFunction("PARTKEDVAD", [](Args a) { return Value::number(PARTKEDVAD(a[1], a[2])); }, 2, 2);
  rt::registerFunction("ACSOPKERES", [](Args a) { return Value(ACSOPKERES(a[1])); }, 1, 1);
  rt::registerFunction("PARTKEDV", [](Args a) { return Value(PARTKEDV(static_cast<int>(a[1].numberOr(4)), a[2])); }, 0, 2);
  rt::registerEntryPoint("PKEDVFELV", [](Args) { PKEDVFELV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("PKEDVLST", [](Args a) { PKEDVLST(static_cast<int>(a[1].numberOr(4))); return Value(); }, 0, 1);
  rt::registerFunction("PK_WMG", [](Args a) { return Value(PK_WMG(static_cast<int>(a[1].numberOr(0)))); }, 1, 1);
}

}  // namespace vab::prices
