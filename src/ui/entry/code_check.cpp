#include "ui/entry/code_check.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/field_access.h"
#include "ui/entry/refusal_note.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "ui/form/window_size.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::entry {

using form::callObj;
using form::controlOf;
using form::objMember;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

// The remembered outcome of the previous check, by thread and field: the edit text the check
// started with and its result. Two checks of one kind share it (KODELL and AKODELL each their own).
struct Outcome {
  int task;
  std::weak_ptr<rt::Object> field;
  std::string text;
  bool result;
};
std::mutex outcomeMutex;
std::vector<Outcome>& outcomes(bool array) {
  static std::vector<Outcome> table, list;
  return array ? list : table;
}
[[maybe_unused]] const int kOutcomeDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(outcomeMutex);
  for (bool array : {false, true}) std::erase_if(outcomes(array), [task](const Outcome& o) { return o.task == task; });
});

const Outcome* findOutcome(bool array, const Value& field) {
  for (const Outcome& o : outcomes(array))
    if (o.task == rt::currentTask().id() && o.field.lock() == field.asObject()) return &o;
  return nullptr;
}

void remember(bool array, const Value& field, const std::string& text, bool result) {
  std::lock_guard lock(outcomeMutex);
  auto& v = outcomes(array);
  std::erase_if(v, [](const Outcome& o) { return o.field.expired(); });
  for (Outcome& o : v)
    if (o.task == rt::currentTask().id() && o.field.lock() == field.asObject()) {
      o.text = text;
      o.result = result;
      return;
    }
  v.push_back({rt::currentTask().id(), field.asObject(), text, result});
}

bool sameWrongCodeAgain(bool array, const Value& field, const std::string& text) {
  std::lock_guard lock(outcomeMutex);
  const Outcome* o = findOutcome(array, field);
  return o && o->text == text && !o->result;
}

std::string editText(const Value& field) { return GETBUFFER(field).stringOr(""); }

int lastKeyNow() {
  const Value k = form::NLASTKEY();
  if (!rt::isEmpty(k)) return static_cast<int>(k.numberOr(0));
  return gui::lastKey();
}

bool isEdited(const Value& field) { return objMember(field, "changed").logicalOr(false); }

void focus(const Value& field) { callObj(field, "setFocus"); }

// Why an empty code that must be given is refused.
constexpr const char* kCodeNeeded = "A kódot meg kell adni !";

std::string errorText() {
  switch (R_NYELVM()) {
    case 2: return "Kodefehler !|Nach Rückkehr korrigieren,|oder aus Tabelle wählen !";
    case 3: return "Code error !|Check after return,|or select from table !";
    default: return "Hibás kód !|Visszatérés után javíthat,|vagy Enterrel táblázatból választhat !";
  }
}

// Writes a chosen code into the field; it counts as unchanged unless its text moved.
void takeChosen(const Value& field, const Value& code, const std::string& before) {
  GETBUFFER(field, code);
  const std::string now = editText(field);
  field.asObject()->setMember("cOriginal", Value(now));
  if (now != before) callObj(field, "SetChanged", {Value(true)});
}

// When the field lies on a tab page that is not in front, that page comes to the front.
void pageToFront(const Value& field) {
  auto c = controlOf(field);
  if (!c) return;
  auto* page = dynamic_cast<gui::TabPage*>(c->parent());
  if (!page || page->isMaximized()) return;
  std::vector<Value> pages;
  if (page->parent())
    for (auto& sib : page->parent()->childList())
      if (sib->kind() == gui::ControlKind::TabPage) pages.emplace_back(rt::ObjectPtr(sib));
  form::ACTIVATETAB(Value(rt::ObjectPtr(page->self())), Value::array(std::move(pages)));
}

Value evalArg(const Value& block, std::vector<Value> args = {}) {
  if (!block.isBlock()) return {};
  return rt::evalBlock(block, std::span<Value>(args));
}

bool onCallStack(const char* name) {
  for (const rt::CallFrame& f : rt::currentTask().callStack)
    if (rt::upperName(f.name) == name) return true;
  return false;
}

// The description of the current record of the code table: a field number or a block.
Value describe(const Value& how) {
  table::WorkArea* a = table::workAreas().area(table::workAreas().current());
  if (how.isBlock()) return rt::evalBlock(how);
  if (!a) return {};
  const int pos = static_cast<int>(how.numberOr(2));
  return pos >= 1 && pos <= a->fieldCount() ? a->fieldGet(pos) : Value();
}

// Locates the first record whose field equals the value by the non-exact comparison.
bool locate(int fieldNo, const Value& value) {
  table::WorkArea* a = table::workAreas().area(table::workAreas().current());
  if (!a) return false;
  for (a->goTop(); !a->eof(); a->skip(1)) {
    const Value v = a->fieldGet(fieldNo);
    if (v.type() == value.type() && rt::valuesEqual(v, value, false)) return true;
  }
  return false;
}

// A searched code: found, its description is shown, the caller's block runs in the caller's
// area and the field counts as unchanged; not found, the data-error box. The search's answer.
bool settle(const Value& field, bool found, const std::function<void()>& showDescription, const Value& after,
            int callerArea) {
  if (!found) {
    callIfExists("GET_ERROR", {field, Value(errorText())});
    return false;
  }
  showDescription();
  if (after.isBlock()) {
    table::workAreas().select(callerArea);
    rt::evalBlock(after);
  }
  field.asObject()->setMember("cOriginal", Value(editText(field)));
  return true;
}

// The end of every check that ran: the outcome remembered, the caller's area selected again, the
// focus kept on a refused field.
bool finish(bool array, const Value& field, const std::string& start, bool result, int callerArea) {
  remember(array, field, start, result);
  table::workAreas().select(callerArea);
  if (!result) focus(field);
  return result;
}

}  // namespace

bool KODELL(Args a) {
  VAB_PROC("KODELL");
  const int callerArea = table::workAreas().current();
  auto restoreArea = [&] { table::workAreas().select(callerArea); };
  const Value field = XGETACTIVE();
  const bool positioning = onCallStack("GKODKERES");
  rt::PrivateScope scope;
  scope.declare("MakroVar");
  const Value describeHow = rt::isEmpty(a[6]) ? Value(2) : a[6];
  if (!field.isObject()) return true;

  const Value value = callObj(field, "GetData");
  const int lastKey = lastKeyNow();
  const std::string start = editText(field);
  const bool empty = rt::isEmpty(value);
  const bool emptyAllowed = !rt::isEmpty(a[3]);
  const bool describeIt = !rt::isEmpty(a[4]);
  if (empty && emptyAllowed && !isEdited(field) &&
      (lastKey == gui::key::Up || lastKey == gui::key::Down || lastKey == gui::key::PgDn))
    return true;
  const int codeField = rt::isEmpty(a[11]) ? 1 : static_cast<int>(a[11].numberOr(1));
  auto label = [&](const std::string& text) {
    const Value shown = a[13].isBlock() ? evalArg(a[13]) : Value(text);
    KODKIFIR(field, shown.isString() ? shown.asString() : DATATOSTR(shown), a[9], a[8]);
  };
  auto blankLabel = [&] {
    if (!describeIt) return;
    DBSELECT(a[1], Value(false), a[10]);
    if (table::WorkArea* w = table::workAreas().area(table::workAreas().current()); w && w->eof()) w->goTop();
    label(std::string(rt::utf8Length(DATATOSTR(describe(describeHow))), ' '));
  };

  bool result = true;
  if (empty || sameWrongCodeAgain(false, field, start) || positioning) {
    const std::string before = editText(field);
    // An optional code left empty is taken as empty, by Enter too: the pick list comes up for a
    // wrong code, not for a field the clerk means to pass.
    if (empty && emptyAllowed && !positioning) {
      blankLabel();
      // The empty code is what the field now holds: a code typed into it later is looked up
      // and described again, the one it had before too.
      field.asObject()->setMember("cOriginal", Value(editText(field)));
      remember(false, field, editText(field), true);
      restoreArea();
      return true;
    }
    if (lastKey == gui::key::PgDn && !emptyAllowed && empty) {
      restoreArea();
      focus(field);
      refusalNote(kCodeNeeded);
      return false;
    }
    DBSELECT(a[1], Value(false), a[10]);
    if (table::WorkArea* w = table::workAreas().area(table::workAreas().current())) {
      w->goTop();
      if (positioning) {
        if (w->orderKey().empty()) locate(codeField, value);
        else if (w->keyValue().type() == value.type()) w->seek(value);
      }
    }
    rt::assignVar("MakroVar", a[2]);
    pageToFront(field);
    Value chosen;
    if (a[2].isBlock()) chosen = rt::evalBlock(a[2]);
    else if (a[2].isString()) chosen = rt::evalBlock(Value(rt::macroBlock(a[2].asString())));
    const bool isArray = chosen.isArray();
    if (isArray && chosen.asArray()->size() == 3 && chosen.asArray()->at(3).isLogical() &&
        !chosen.asArray()->at(3).asLogical()) {
      restoreArea();
      focus(field);
      return false;
    }
    if (isArray && chosen.asArray()->size() > 0 && !chosen.asArray()->at(1).isNil()) {
      restoreArea();
      takeChosen(field, chosen.asArray()->at(1), before);
      if (describeIt) label(DATATOSTR(chosen.asArray()->size() >= 2 ? chosen.asArray()->at(2) : Value()));
    } else {
      result = false;
      if (empty) blankLabel();
    }
  } else {
    DBSELECT(a[1], Value(false), a[10]);
    Value search = a[12].isBlock() ? evalArg(a[12], {value}) : value;
    const std::string original = objMember(field, "cOriginal").stringOr("");
    if (isEdited(field) || editText(field) != original) {
      if (!rt::isEmpty(a[7]) && search.isString()) search = Value(std::string(rt::rtrim(search.asString())));
      table::WorkArea* w = table::workAreas().area(table::workAreas().current());
      bool found = false;
      if (w) {
        const std::string keyText = w->orderKey();
        if (keyText.empty()) {
          found = locate(codeField, search);
        } else {
          Value key = search;
          if (keyText.find('(') != std::string::npos || keyText.find('+') != std::string::npos) {
            const Value conv = callIfExists("INDEXCONV", {search});
            if (!conv.isNil()) key = conv;
          }
          // The database server's extra test of a found key does not arise: no table is served by it.
          found = w->seek(key, rt::isEmpty(a[7]) ? std::optional<bool>() : std::optional<bool>(true));
        }
      }
      result = settle(field, found, [&] {
        if (describeIt) label(DATATOSTR(describe(describeHow)));
      }, a[5], callerArea);
    }
  }
  return finish(false, field, start, result, callerArea);
}

bool AKODELL(Args a) {
  VAB_PROC("AKODELL");
  const int callerArea = table::workAreas().current();
  const Value field = XGETACTIVE();
  rt::PrivateScope scope;
  scope.declare("MakroVar");
  if (!field.isObject()) return true;
  const Value list = a[1];
  const int descCol = rt::isEmpty(a[8]) ? 2 : static_cast<int>(a[8].numberOr(2));
  const Value value = callObj(field, "GetData");
  const int lastKey = lastKeyNow();
  const std::string start = editText(field);
  const bool empty = rt::isEmpty(value);
  const bool emptyAllowed = !rt::isEmpty(a[5]);
  const bool describeIt = !rt::isEmpty(a[6]);
  if (empty && emptyAllowed && !isEdited(field) &&
      (lastKey == gui::key::Up || lastKey == gui::key::Down || lastKey == gui::key::PgDn))
    return true;
  auto rowOf = [&](const Value& code) -> Value {
    if (!list.isArray()) return {};
    for (const Value& row : list.asArray()->items)
      if (row.isArray() && row.asArray()->size() >= 1 && row.asArray()->at(1).type() == code.type() &&
          rt::valuesEqual(row.asArray()->at(1), code, true))
        return row;
    return {};
  };
  auto cell = [&](const Value& row) {
    return row.isArray() && descCol >= 1 && descCol <= static_cast<int>(row.asArray()->size())
               ? row.asArray()->at(descCol)
               : Value();
  };
  auto label = [&](const Value& row) {
    const Value shown = a[14].isBlock() ? rt::evalBlock(a[14]) : Value(DATATOSTR(cell(row)));
    KODKIFIR(field, shown.isString() ? shown.asString() : DATATOSTR(shown), a[11], a[10]);
  };
  auto blankLabel = [&] {
    if (!describeIt) return;
    const Value first = list.isArray() && list.asArray()->size() > 0 ? list.asArray()->at(1) : Value();
    const Value shown = a[14].isBlock() ? rt::evalBlock(a[14])
                                        : Value(std::string(rt::utf8Length(DATATOSTR(cell(first))), ' '));
    KODKIFIR(field, shown.isString() ? shown.asString() : DATATOSTR(shown), a[11], a[10]);
  };

  bool result = true;
  if (empty || sameWrongCodeAgain(true, field, start)) {
    const std::string before = editText(field);
    if (empty && emptyAllowed) {
      blankLabel();
      field.asObject()->setMember("cOriginal", Value(editText(field)));
      remember(true, field, editText(field), true);
      table::workAreas().select(callerArea);
      return true;
    }
    if (lastKey == gui::key::PgDn && !emptyAllowed && empty) {
      focus(field);
      refusalNote(kCodeNeeded);
      return false;
    }
    std::string title;
    std::string appended;
    if (a[3].isArray()) {
      const rt::Array& t = *a[3].asArray();
      title = t.size() >= 1 ? t.at(1).stringOr("") : "";
      appended = t.size() >= 2 ? t.at(2).stringOr("") : "";
    } else {
      title = a[3].stringOr("");
    }
    pageToFront(field);
    const Value keyHelp = Value(callIfExists("WMG", {Value("KV")}).stringOr("") + appended);
    const Value chosen = callIfExists("BVALASZT", {a[2], Value::array({Value(title), keyHelp}), list, a[4], Value(false)});
    if (rt::isEmpty(chosen)) {
      table::workAreas().select(callerArea);
      focus(field);
      return false;
    }
    takeChosen(field, chosen, before);
    if (describeIt)
      if (const Value row = rowOf(chosen); !row.isNil()) label(row);
  } else {
    Value search = a[13].isBlock() ? evalArg(a[13], {value}) : value;
    const std::string original = objMember(field, "cOriginal").stringOr("");
    if (isEdited(field) || editText(field) != original) {
      if (!rt::isEmpty(a[9]) && search.isString()) search = Value(std::string(rt::rtrim(search.asString())));
      const Value row = rowOf(search);
      result = settle(field, !row.isNil(), [&] {
        if (describeIt) label(row);
      }, a[7], callerArea);
    }
  }
  return finish(true, field, start, result, callerArea);
}

namespace code_check_detail {
void reset() {
  std::lock_guard lock(outcomeMutex);
  outcomes(false).clear();
  outcomes(true).clear();
}
}  // namespace code_check_detail

VAB_REGISTER(entry_code_check) {
  rt::registerFunction("KODELL", [](Args a) { return Value(KODELL(a)); }, 0, 13);
  rt::registerFunction("AKODELL", [](Args a) { return Value(AKODELL(a)); }, 0, 14);
}

}  // namespace vab::entry
