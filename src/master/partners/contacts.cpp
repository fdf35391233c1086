#include "master/partners/contacts.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/form_aids.h"
#include "platform/rt/call.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Value;

namespace {

Value block(const std::string& text) { return Value(rt::macroBlock(text)); }
using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// The person table of the data set the caller works in: the archive copy when the caller's
// work area is an archive table ("R..."), NIL when that table is not there.
Value personTable() {
  table::WorkArea* wa = table::workAreas().currentArea();
  Value desc;
  if (wa && wa->alias().starts_with("R") && rt::findVar("rszemely", desc) && TableDesc::isDescriptor(desc)) return desc;
  if (rt::findVar("pszemely", desc) && TableDesc::isDescriptor(desc)) return desc;
  return {};
}

size_t titleCount(const Value& desc) {
  const Value& titles = TableDesc(desc).array().at(2);
  return titles.isArray() ? titles.asArray()->size() : 0;
}

std::string codeText(const Value& code) { return code.isNumeric() ? rt::fixedText(code.numberOr(0), 0) : "NIL"; }

// A mailing flag: I or N, a lower-case letter taken upper-cased.
Value flagEntry(int field) { return arr({Value(field), Value(), block("{||GlEll('IN',.T.)}"), Value("!")}); }

// The form's entries: the partner code read-only, the person's fields, the mailing flags when
// the table has them.
Value personFields(int fieldCount) {
  std::vector<Value> f;
  f.push_back(arr({Value(1), Value(), Value(), Value(), Value(), Value(), Value(true)}));
  for (int i = 2; i <= 11; ++i) f.push_back(arr({Value(i)}));
  if (fieldCount > 11)
    for (int i = 12; i <= 16 && i <= fieldCount; ++i) f.push_back(flagEntry(i));
  return arr(std::move(f));
}

// The thread's browse redrawn after a saved person, only when it lists the person table.
void refreshPersonBrowse(const Value& desc, int mode) {
  const Value browse = util::callIfExists("GETKBROWS");
  if (!browse.isObject()) return;
  const Value cargo = form::objMember(browse, "cargo");
  if (!cargo.isArray() || cargo.asArray()->size() < 3) return;
  const Value& table = cargo.asArray()->at(3);
  const std::string file = TableDesc(desc).file();
  const bool persons = (table.isArray() && table.asArray() == desc.asArray()) ||
                       (table.isString() && rt::upper(rt::alltrim(table.asString())) == file);
  if (!persons) return;
  if (mode == 1 && !rt::isEmpty(form::objMember(browse, "cWorkFile"))) {
    util::callIfExists("WBADD", {cargo});
    form::callObj(browse, "goBottom");
    form::callObj(browse, "forceStable");
  }
  form::callObj(browse, "RefreshCurrent");
  form::callObj(browse, "forceStable");
}

// A list's own title (none: the table's) in the task's view of the descriptor.
void retitle(const DescView& view, const std::string& title) {
  if (!title.empty()) view.setTitle(title);
}

Value allColumns(int count) {
  std::vector<Value> c;
  for (int i = 1; i <= count; ++i) c.push_back(Value(i));
  return arr(std::move(c));
}

bool yes(const std::string& a) { return a.size() == 1 && std::string_view("IJYD").find(a[0]) != std::string_view::npos; }

}  // namespace

Value VARKODELL(const Value& columns) {
  const size_t n = columns.isArray() ? columns.asArray()->size() : 0;
  std::vector<Value> edit(n, Value(false));
  if (util::logicalIfExists("LVAR", {}, false))
    for (size_t i = 1; i <= n; ++i) edit[i - 1] = i + 5 < n ? Value(false) : Value();
  return arr(std::move(edit));
}

bool SZEMKARB(const Value& partnerCode, const Value& modeArg) {
  const int mode = static_cast<int>(modeArg.numberOr(4));
  const Value desc = personTable();
  if (desc.isNil()) return false;
  const Value win = window(1, 3, 22, 75);
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(titleCount(desc))));
  Value save;
  if (!DBSET(desc, save, Value(1))) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  const Value fields = personFields(wa->fieldCount());
  bool locked = false;
  if (mode == 2 || mode == 3) {
    if (wa->eof() || !DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  call("AGETGEN", {desc, fields, Value(mode), Value(60)});
  if (mode == 1) {
    Value* get = rt::varRef("aGet");
    if (get && get->isArray() && get->asArray()->size() >= 11) {
      get->asArray()->at(1) = partnerCode;
      get->asArray()->at(11) = call("DATE");
    }
  }
  const Value keys = call("SAVSETK");
  const uint32_t here = wa->recNo();
  const Value title = Value("Személy adatok " + call("LMG", {Value(mode), Value(true)}).stringOr(""));
  const int result = static_cast<int>(call("AGETINP", {desc, win, arr({title, Value("")}), fields, Value(mode), Value(), Value(true),
                                                       window(5, 8, 14, 72), Value(60), Value("Megjegyzés")})
                                          .numberOr(27));
  wa = table::workAreas().currentArea();
  if (wa && wa->recNo() != here && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value(wa->recNo());
  call("RESTSETK", {keys});
  bool changed = false;
  if ((mode == 1 || mode == 2) && result == 3) {
    if (mode == 1) locked = DB_IO(desc, DBIO_APPEND);
    if (locked) {
      call("AGETFELD", {fields, Value(mode)});
      DB_IO(desc, DBIO_COMMIT);
      changed = true;
    }
  } else if (mode == 3 && result == 3 && locked) {
    if (call("MMG", {Value(1)}).logicalOr(false)) {
      table::workAreas().currentArea()->deleteRecord();
      DB_IO(desc, DBIO_COMMIT);
      changed = true;
      rt::assignVar("lTor", Value(true));
    }
  }
  call("AGETMEGJR");
  call("ABLAKZAR");
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  if (changed) refreshPersonBrowse(desc, mode);
  DBREST(save);
  return changed;
}

void SZEMLST(const Value& partnerCode) {
  const Value keys = call("SAVSETK");
  const Value desc = personTable();
  Value save;
  if (desc.isNil() || !DBSET(desc, save, Value(1))) {
    call("RESTSETK", {keys});
    return;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const bool all = rt::isEmpty(partnerCode);
  if (all || wa->seek(partnerCode, false)) {
    std::string title;
    Value top, bottom;
    const std::string code = codeText(partnerCode);
    if (!all) {
      Value partner;
      rt::findVar("partner", partner);
      title = std::string(rt::rtrim(call("KODKIF", {partner, partnerCode, Value(2), Value(false)}).stringOr(""))) + " munkatársai";
      top = block("{||Bof() .or. FieldGet(1)<" + code + "}");
      bottom = block("{||Eof() .or. FieldGet(1)>" + code + "}");
    }
    const std::string help = call("WMG", {Value("KSP")}).stringOr("") + ",F3:Felvitel,F4:Módosítás,F9:Törlés";
    call("SETKEY_R", {Value(-2), block("{||SzemKarb(" + code + ",1)}")});
    call("SETKEY_R", {Value(-3), block("{||SzemKarb(" + code + ",2)}")});
    call("SETKEY_R", {Value(-8), block("{||SzemKarb(" + code + ",3)}")});
    const Value columns = allColumns(wa->fieldCount());
    DescView view(desc);
    retitle(view, title);
    call("KODBROWSE", {view.value(), window(0, 0, static_cast<int>(call("RMAXROW").numberOr(24)), 77), arr({Value(TableDesc(desc).title()), Value(help)}),
                       columns, Value(), Value(), Value(), Value(), Value(false), top, bottom, block("{||SzemKarb(" + code + ",4)}"),
                       Value(table::workAreas().current()), VARKODELL(columns)});
  } else {
    const std::string answer =
        call("RMESSAGEBOX", {Value(), Value(), Value("Az adott ügyfélhez nincs személy rögzítve|Új adatot rögzít ?"), Value(), Value("IN")})
            .stringOr("");
    if (yes(rt::upper(answer)))
      while (SZEMKARB(partnerCode, Value(1))) {
      }
  }
  DBREST(save);
  call("RESTSETK", {keys});
}

void SZEMLEV() {
  const Value desc = personTable();
  // The contact-person table is kept only where the installation added it: the clerk is told so.
  if (desc.isNil()) {
    call("RMESSAGEBOX", {Value(), Value(), Value("A kapcsolattartó személyek táblája (PSZEMELY)|ebben a telepítésben nincs.")});
    return;
  }
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  const Value fields = allColumns(11);
  Value partner;
  rt::findVar("partner", partner);
  const Value pickColumns = partnerPickColumns();
  rt::PrivateScope scope;
  scope.declare("aSzemPick", pickColumns);
  std::vector<Value> specs;
  specs.push_back(arr({Value(true), block("{||KodEllEdit(partner,.F.,.T.,NIL,2,aSzemPick,2)}")}));
  specs.resize(10);  // fields 2 to 10: plain rows
  specs.push_back(arr({Value(true)}));
  const Value specList = arr(std::move(specs));
  const std::string baseTitle = "Személyek leválogatása";
  for (;;) {
    std::vector<Value> args{Value(0), desc, window(0, 15, 23, 77), Value(baseTitle), fields, specList, Value(13), Value(35), Value(), Value(), Value("")};
    const Value criteria = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
    if (!criteria.isArray() || criteria.asArray()->size() == 0) {
      call("ABLAKZAR");
      break;
    }
    std::vector<Value> sortArgs{Value(), Value(static_cast<int>(criteria.asArray()->size()))};
    rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0];
    call("ABLAKZAR");
    std::string name = call("TIME").stringOr("000000");
    name = rt::strtran(name, ":", "");
    std::vector<Value> genArgs{order, criteria, Value(name), fields};
    const Value area = rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(genArgs)));
    name = genArgs[2].stringOr(name);
    table::WorkArea* work = area.numberOr(0) > 0 ? table::workAreas().area(static_cast<int>(area.numberOr(0))) : nullptr;
    if (!work || work->lastRec() == 0) {
      call("MMG", {Value(2)});
      call("WORKDEL", {Value(name), area});
      continue;
    }
    const Value keys = call("SAVSETK");
    const std::string help = call("WMG", {Value("KS")}).stringOr("") + ",F4:Módosítás,F9:Törlés";
    call("SETKEY_R", {Value(-3), block("{||SzemKarb(FieldGet(1),2)}")});
    call("SETKEY_R", {Value(-8), block("{||SzemKarb(FieldGet(1),3)}")});
    const std::string title = baseTitle + call("GLEVSORT", {desc, fields, order}).stringOr("");
    {
      DescView view(desc);
      retitle(view, title);
      const Value columns = allColumns(table::workAreas().currentArea() ? table::workAreas().currentArea()->fieldCount() : 11);
      call("KODBROWSE", {view.value(), window(0, 0, static_cast<int>(call("RMAXROW").numberOr(24)), 77), arr({Value(title), Value(help)}), columns,
                         Value(), Value(), Value(), Value(), Value(false), Value(), Value(), block("{||SzemKarb(FieldGet(1),4)}"), area,
                         VARKODELL(columns)});
    }
    call("RESTSETK", {keys});
    // The work table is not needed once its list is closed.
    call("WORKDEL", {Value(name), area});
  }
  DBREST(save);
}

void KIADVKARB(const Value& modeArg) {
  const int mode = static_cast<int>(modeArg.numberOr(4));
  Value partner;
  if (!rt::findVar("partner", partner) || !TableDesc::isDescriptor(partner)) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->alias() != TableDesc(partner).alias() || wa->eof()) return;
  rt::PrivateScope scope;
  // A place for every field: the flags may lie beyond the fields the dictionary titles.
  scope.declare("aGet", Value::array(std::vector<Value>(std::max(titleCount(partner), static_cast<size_t>(wa->fieldCount())))));
  std::vector<Value> f;
  f.push_back(arr({Value(1), Value(), Value(), Value(), Value(), Value(), Value(true)}));
  f.push_back(arr({Value(2), Value(), Value(), Value(), Value(), Value(), Value(true)}));
  // The five mailing-list flags: PZOLUJSAG and the logical fields after it, found by name, since
  // their positions differ between installations.
  const int first = wa->fieldPos("PZOLUJSAG");
  const auto layout = wa->structure();
  for (int i = first; first > 0 && i < first + 5 && i <= wa->fieldCount(); ++i)
    if (layout[static_cast<size_t>(i - 1)].type == 'L') f.push_back(flagEntry(i));
  if (f.size() == 2) {
    call("RMESSAGEBOX", {Value(), Value(), Value("A partner állományban nincsenek kiadvány adatok !")});
    return;
  }
  const Value fields = arr(std::move(f));
  // The flags are written under the record's lock, taken before the form shows the record.
  const bool writes = mode == 1 || mode == 2;
  if (writes && !DB_IO(partner, DBIO_RLOCK)) return;
  call("AGETGEN", {partner, fields, Value(mode)});
  const Value keys = call("SAVSETK");
  const Value title = Value("Kiadvány adatok " + call("LMG", {Value(mode), Value(true)}).stringOr(""));
  const int result = static_cast<int>(call("AGETINP", {partner, window(1, 3, 22, 75), arr({title, Value("")}), fields, Value(mode), Value(), Value(true)})
                                          .numberOr(27));
  call("RESTSETK", {keys});
  if (writes && result == 3) {
    // Only the flags are written: the code and the name are shown, never changed here.
    std::vector<Value> flags(fields.asArray()->items.begin() + 2, fields.asArray()->items.end());
    call("AGETFELD", {arr(std::move(flags)), Value(mode)});
    DB_IO(partner, DBIO_COMMIT);
  }
  if (writes) DB_IO(partner, DBIO_UNLOCK);
  call("AGETMEGJR");
  call("ABLAKZAR");
}

VAB_REGISTER(partners_contacts) {
  using rt::Args;
  rt::registerEntryPoint("SZEMLST", [](Args a) { SZEMLST(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("SZEMLEV", [](Args) { SZEMLEV(); return Value(); }, 0, 0);
  rt::registerFunction("SZEMKARB", [](Args a) { return Value(SZEMKARB(a[1], a[2])); }, 0, 2);
  rt::registerEntryPoint("KIADVKARB", [](Args a) { KIADVKARB(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("VARKODELL", [](Args a) { return VARKODELL(a[1]); }, 1, 1);
}

}  // namespace vab::partners
