#include "finance/debtors/expected_items.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;
namespace common = lookup::common;

namespace {

constexpr int kAccepted = 3;
constexpr const char* kListTitle = "Várható pénzforgalom leválogatás";

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// A descriptor kept in a variable of that name, NIL when there is none.
Value descOf(const char* name) {
  Value v;
  return rt::findVar(name, v) && TableDesc::isDescriptor(v) ? v : Value();
}
bool ledgerAccounts() {
  Value v;
  return rt::findVar("fokszm", v);
}

// What the active entry holds (its check sees it before aGet does).
Value typed() { return callIfExists("GETVAR"); }

// The width of the partner code field of the register (4 when the table is not open here).
int partnerWidth() {
  auto& areas = table::workAreas();
  if (table::WorkArea* w = areas.area(areas.areaOf("varhato")); w && w->fieldCount() >= 4) return w->fieldDef(4).len;
  return 4;
}

// The partner code field holds the partner's number as text: the check seeks that number in the
// partner table, and a partner picked from the list comes back as text of the field's width.
bool partnerCheck(bool showName) {
  const Value partner = descOf("partner");
  if (partner.isNil()) return rt::isEmpty(typed());
  const Value pick = common::block([partner] {
    Value chosen = callIfExists("VEVOEDIT", {partner, Value(2)});
    if (chosen.isArray() && chosen.asArray()->size() >= 1 && chosen.asArray()->at(1).isNumeric()) {
      chosen = Value::array(chosen.asArray()->items);
      chosen.asArray()->at(1) = Value(rt::str(chosen.asArray()->at(1).asNumber(), partnerWidth()));
    }
    return chosen;
  }, "{||VevoEdit(partner,2)}");
  const Value byNumber = common::blockArgs([](rt::Args a) {
    return Value::number(rt::parseNumber(rt::alltrim(a[1].stringOr(""))));
  }, "{|x|Val(x)}");
  return rt::callFunction("KODELL", {partner, pick, Value(true), Value(showName), Value(), Value(), Value(), Value(), Value(),
                                     Value(1), Value(), byNumber})
      .logicalOr(false);
}

bool titleCheck(bool emptyAllowed) {
  const Value vpjc = descOf("vpjc");
  if (vpjc.isNil()) return false;
  return rt::callFunction("KODELLEDIT", {vpjc, Value(true), Value(emptyAllowed), Value(true)}).logicalOr(false);
}

Value explanation(const char* table) {
  const Value d = descOf(table);
  return d.isNil() ? Value() : arr({d, Value(2)});
}

// A GetFieldSpec: {field, WHEN, VALID, picture, explanation, NIL, layout item}.
Value spec(int field, Value when = {}, Value valid = {}, Value picture = {}, Value expl = {}) {
  return arr({Value(field), std::move(when), std::move(valid), std::move(picture), std::move(expl)});
}

Value notNegative(int n) {
  return common::check([] { return typed().numberOr(-1) >= 0; }, "{||aGet[" + std::to_string(n) + "]>=0}");
}

size_t titleCount(const Value& desc) {
  const Value& titles = TableDesc(desc).array().at(2);
  return titles.isArray() ? titles.asArray()->size() : 0;
}

void box(const Value& title, const std::string& text) { callIfExists("RMESSAGEBOX", {Value(), title, Value(text)}); }

// The thread's browse told to show the change: every row, or the current one.
void refreshBrowse(const char* how) {
  const Value browse = callIfExists("GETKBROWS");
  if (browse.isObject()) form::callObj(browse, how);
}

// The largest identifier of the register (deleted items count) plus one; 1 when it is empty.
double nextIdentifier(table::WorkArea& w) {
  rt::ShowDeletedScope shown(true);
  const int order = w.order();
  w.setOrder(1);
  w.goBottom();
  const double next = w.eof() ? 1 : w.fieldGet(1).numberOr(0) + 1;
  w.setOrder(order);
  return next;
}

void setGet(size_t n, const Value& v) {
  Value* get = rt::varRef("aGet");
  if (get && get->isArray() && get->asArray()->size() >= n) get->asArray()->at(n) = v;
}

// Mode 1 confirmed: the identifier is taken and the record appended in one hold of the table's
// append lock, so another workstation's new item between the form's opening and now counts.
bool appendNew(const Value& desc, const Value& fields) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !w->lockHeader()) {
    DB_ERROR(desc, DBIO_APPEND);
    return false;
  }
  struct Release {
    table::WorkArea* w;
    ~Release() { w->unlockHeader(); }
  } release{w};
  const double id = nextIdentifier(*w);
  if (!DB_IO(desc, DBIO_APPEND)) return false;
  setGet(1, Value::number(id));
  callIfExists("AGETFELD", {fields, Value(1)});
  DB_IO(desc, DBIO_COMMIT);
  return true;
}

std::string keyHelp(int action) {
  return callIfExists("WMG", {Value("K")}).stringOr("") + "," + callIfExists("LMG", {Value(action)}).stringOr("");
}

Value rowColours() { return arr({Value(rt::macroBlock("{||if(Deleted(),{1,2},{3,4})}"))}); }

Value noCellEdit(const Value& columns) {
  const size_t n = columns.isArray() ? columns.asArray()->size() : 0;
  Value flags = Value::array();
  for (size_t i = 0; i < n; ++i) flags.asArray()->items.emplace_back(false);
  return flags;
}

// Enter on a browse row: the item of the row (field 1 of the register's current record).
Value openRow(int mode) {
  return common::block([mode] {
    auto& areas = table::workAreas();
    table::WorkArea* w = areas.area(areas.areaOf("varhato"));
    return Value(VARHKARB(w ? w->fieldGet(1) : Value(), mode));
  }, "{||VarhKarb(FieldGet(1)," + std::to_string(mode) + ")}");
}

}  // namespace

bool expectedItemsKept() {
  if (descOf("varhato").isNil()) {
    box(Value(), "A várható pénzforgalom nyilvántartása (VARHATO)|ebben a telepítésben nincs.");
    return false;
  }
  if (descOf("vpjc").isNil()) {
    box(Value(), "A várható pénzforgalom jogcímeinek táblája (VPJC)|ebben a telepítésben nincs.");
    return false;
  }
  return true;
}

Value expectedItemFields() {
  using common::check;
  std::vector<Value> f;
  f.push_back(arr({Value(1), Value(), Value(), Value(), Value(), Value(), Value(1)}));
  f.push_back(spec(2, Value(), check([] {
                       const std::string t = typed().stringOr("");
                       return t == "K" || t == "B";
                     }, "{||aGet[2 ]$'KB'}"),
                   Value("!")));
  f.push_back(spec(3, Value(), check([] {
                       const Value v = typed();
                       return v.isDate() && !v.asDate().empty() && v.asDate() >= rt::clock::today();
                     }, "{||aGet[3 ]>=Date()}")));
  f.push_back(spec(4, Value(), check([] { return partnerCheck(true); }, "{||KodEll(partner,{||VevoEdit(partner,2)},.T.,.T.)}"),
                   Value(), explanation("partner")));
  f.push_back(spec(5, Value(), notNegative(5)));
  f.push_back(spec(6, Value(), check([] { return titleCheck(false); }, "{||KodEllEdit(vpjc,.T.,.F.,.T.)}"), Value(),
                   explanation("vpjc")));
  f.push_back(spec(8));
  if (ledgerAccounts())
    f.insert(f.begin() + 6, spec(7, Value(), check([] {
                                   return rt::callFunction("R_FOKELL_M", {Value(false), Value(true)}).logicalOr(false);
                                 }, "{||R_FOKELL_M(.F.,.T.)}"),
                                 Value(), explanation("fokszm")));
  if (util::logicalIfExists("LVOGAP", {}, false)) {
    f.insert(f.begin() + 5, spec(9, Value(), check([] {
                                   return rt::callFunction("V_DEVIZA", {Value(true), Value(true)}).logicalOr(false);
                                 }, "{||V_DEVIZA(.T.,.T.)}"),
                                 Value("@!"), explanation("deviza")));
    f.insert(f.begin() + 6, spec(10, common::check([] {
                                   Value get;
                                   rt::findVar("aGet", get);
                                   return get.isArray() && get.asArray()->size() >= 9 && !rt::isEmpty(get.asArray()->at(9));
                                 }, "{||!Empty(aGet[9])}"),
                                 notNegative(10)));
  }
  return arr(std::move(f));
}

bool VARHKARB(const Value& id, int mode) {
  VAB_PROC("VARHKARB");
  if (!expectedItemsKept()) return false;
  const Value desc = descOf("varhato");
  const Value fields = expectedItemFields();
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(titleCount(desc))));
  Value save;
  if (!DBSET(desc, save, Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  bool locked = false;
  if (mode > 1) {
    const Value cannot = Value("Nem módosítható !");
    const std::string deletedText = "Törölt adat, nem módosítható !";
    // The row the caller stands on, before the seek: a deleted item is never changed.
    if ((mode == 2 || mode == 3) && !w->eof() && w->deleted()) {
      box(cannot, deletedText);
      DBREST(save);
      return false;
    }
    bool found = false;
    if (id.isNumeric() && id.asNumber() != 0) {
      rt::ShowDeletedScope shown(true);  // a deleted item is still viewed
      found = w->seek(Value::number(id.asNumber()), false);
    }
    if (!found) {
      box(callIfExists("WMG", {Value("H")}), "A bizonylat nem található !");
      DBREST(save);
      return false;
    }
    if ((mode == 2 || mode == 3) && w->deleted()) {
      box(cannot, deletedText);
      DBREST(save);
      return false;
    }
    if (!DB_IO(desc, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  callIfExists("AGETGEN", {desc, fields, Value(mode)});
  if (mode == 1) setGet(1, Value::number(nextIdentifier(*w)));
  const uint32_t here = w->recNo();
  const std::string title = TableDesc(desc).title() + " " + callIfExists("LMG", {Value(std::min(mode, 4)), Value(true)}).stringOr("");
  const int result = static_cast<int>(callIfExists("AGETINP", {desc, window(5, 17, 25, 61), arr({Value(title), Value("")}), fields,
                                                               Value(mode), Value(), Value(true)})
                                          .numberOr(27));
  // The form may have left another table current: the register's area is written and restored.
  table::workAreas().select(table::workAreas().areaOf(TableDesc(desc).alias()));
  w = table::workAreas().currentArea();
  if (w && w->recNo() != here && save.isArray() && save.asArray()->size() >= 4) save.asArray()->at(4) = Value(w->recNo());
  bool done = false;
  if (mode == 1 || mode == 2) {
    if (result == kAccepted) {
      if (mode == 1) locked = appendNew(desc, fields);
      else if (locked) {
        callIfExists("AGETFELD", {fields, Value(mode)});
        DB_IO(desc, DBIO_COMMIT);
      }
      if (locked) {
        done = true;
        refreshBrowse("RefreshAll");
      }
    } else {
      callIfExists("AGETMEGJR");
    }
  }
  if (mode == 3 && result == kAccepted && locked && rt::callFunction("MMG", {Value(1)}).logicalOr(false)) {
    table::workAreas().currentArea()->deleteRecord();
    DB_IO(desc, DBIO_COMMIT);
    done = true;
    refreshBrowse("RefreshCurrent");
  }
  if (mode == 3 || mode == 4) callIfExists("AGETMEGJR");
  if (mode == 2) refreshBrowse("RefreshCurrent");
  callIfExists("ABLAKZAR");
  if (locked) DB_IO(desc, DBIO_UNLOCK);
  DBREST(save);
  return done;
}

void VARHFELV() {
  VAB_PROC("VARHFELV");
  if (!expectedItemsKept()) return;
  while (VARHKARB(Value(0), 1)) {
  }
}

void VARHLST(int mode) {
  VAB_PROC("VARHLST");
  if (!expectedItemsKept()) return;
  mode = std::clamp(mode, 2, 4);
  const Value desc = descOf("varhato");
  CurrentAreaBack back;
  if (!DBSELECT(desc, Value(false), Value(2))) return;
  rt::Settings& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  Value start;
  if (mode == 2) {
    settings.deleted = true;
    start = common::block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
  }
  table::workAreas().currentArea()->goTop();
  const Value columns = common::var("varhatoLstSp");
  struct Back {
    rt::Settings& s;
    bool was;
    bool changed;
    ~Back() {
      if (changed) s.deleted = was;
    }
  } putBack{settings, hidden, mode == 2};
  callIfExists("KODBROWSE", {desc, window(0, 0, 23, 77), arr({Value(TableDesc(desc).title()), Value(keyHelp(mode - 1)), start}),
                             columns, common::var("varhatoSumSp"), Value(), Value(), rowColours(), Value(false), Value(), Value(),
                             openRow(mode), Value(), noCellEdit(columns)});
}

Value expectedItemListFields() {
  std::vector<Value> f{Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(8)};
  if (ledgerAccounts()) f.insert(f.begin() + 6, Value(7));
  return arr(std::move(f));
}

Value VARHLEV2(const Value& first) {
  using common::check;
  const Value desc = descOf("varhato");
  const Value fields = expectedItemListFields();
  std::vector<Value> specs;
  specs.push_back(arr({Value(true)}));
  specs.push_back(arr({Value(), check([] {
                         return rt::callFunction("GLELL", {Value(" BK"), Value(true)}).logicalOr(false);
                       }, "{||GlEll(' BK')}"),
                       Value("!")}));
  specs.push_back(arr({Value(true)}));
  specs.push_back(arr({Value(), check([] { return partnerCheck(false); }, "{||KodEllEdit(partner,.F.,.T.,NIL,2,PartFoSp,2)}")}));
  specs.push_back(arr({Value(true)}));
  specs.push_back(arr({Value(), check([] { return titleCheck(true); }, "{||KodEllEdit(vpjc,.T.,.T.,.T.)}")}));
  specs.push_back(Value());
  if (ledgerAccounts())
    specs.insert(specs.begin() + 6, arr({Value(true), check([] {
                                           return rt::callFunction("R_FOKELL_M", {Value(true)}).logicalOr(false);
                                         }, "{||R_FOKELL_M(.T.)}")}));
  std::vector<Value> args{first.isNil() ? Value(0) : first, desc, window(5, 15, 13, 62), Value(kListTitle), fields, arr(std::move(specs)),
                          Value(14), Value(25), Value(), Value(), Value("")};
  const Value criteria = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", rt::Args(std::span<Value>(args))) : Value::array();
  return arr({criteria.isArray() ? criteria : Value::array(), fields, Value(kListTitle), args[10]});
}

void VARHLEV() {
  VAB_PROC("VARHLEV");
  if (!expectedItemsKept()) return;
  const Value desc = descOf("varhato");
  CurrentAreaBack back;
  rt::PrivateScope scope;
  scope.declare("aSor", Value::array());
  scope.declare("aFelt", Value::array());
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  const int own = table::workAreas().current();
  for (;;) {
    const Value asked = VARHLEV2(Value(0));
    const Value criteria = asked.asArray()->at(1);
    rt::assignVar("aFelt", criteria);
    if (criteria.asArray()->size() == 0) {
      callIfExists("ABLAKZAR");
      break;
    }
    const Value fields = asked.asArray()->at(2);
    std::string name = rt::strtran(callIfExists("TIME").stringOr("000000"), ":", "");
    std::vector<Value> sortArgs{Value::array(), Value(static_cast<int>(criteria.asArray()->size()))};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
    const Value order = sortArgs[0].isArray() ? sortArgs[0] : Value::array();
    rt::assignVar("aSor", order);
    table::workAreas().select(own);
    table::workAreas().currentArea()->goTop();
    callIfExists("ABLAKZAR");
    std::vector<Value> genArgs{order, criteria, Value(name), fields};
    const Value area = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(genArgs))) : Value();
    name = genArgs[2].stringOr(name);
    const int areaNo = static_cast<int>(area.numberOr(0));
    table::WorkArea* work = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
    if (!work || work->lastRec() == 0) {
      rt::callFunction("MMG", {Value(2)});
    } else {
      const std::string title = std::string(kListTitle) + asked.asArray()->at(4).stringOr("") +
                                callIfExists("GLEVSORT", {desc, fields, order}).stringOr("");
      DescView view(desc);
      view.setTitle(title);
      const Value columns = common::var("varhatoLstSp");
      callIfExists("KODBROWSE", {view.value(), window(0, 0, 23, 77), arr({Value(title), Value(keyHelp(3))}), columns,
                                 common::var("varhatoSumSp"), Value(), Value(), rowColours(), Value(false), Value(), Value(), openRow(4),
                                 area, noCellEdit(columns)});
    }
    // The work table goes with its list; the register's own area is never closed here.
    table::workAreas().select(own);
    if (areaNo != own) callIfExists("WORKDEL", {Value(name), area});
  }
}

VAB_REGISTER(finance_debtors_expected_items) {
  using rt::Args;
  rt::registerFunction("VARHKARB", [](Args a) { return Value(VARHKARB(a[1], static_cast<int>(a[2].numberOr(4)))); }, 0, 2);
  rt::registerEntryPoint("VARHFELV", [](Args) {
    VARHFELV();
    return Value();
  }, 0, 0);
  rt::registerEntryPoint("VARHLST", [](Args a) {
    VARHLST(static_cast<int>(a[1].numberOr(4)));
    return Value();
  }, 0, 1);
  rt::registerEntryPoint("VARHLEV", [](Args) {
    VARHLEV();
    return Value();
  }, 0, 0);
  rt::registerFunction("VARHLEV2", [](Args a) { return VARHLEV2(a[1]); }, 0, 1);
}

}  // namespace vab::finance::debtors
