#include "ui/entry/snippets.h"

#include <atomic>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/choice_box.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/form/generators.h"
#include "util/byname.h"

namespace vab::entry {

using form::callObj;
using vab::elem;
using form::objMember;
using rt::Value;
using util::callIfExists;

namespace {

// The Alt-key codes of the table (256 + scan code), for Alt+A..Z, then Alt+1..9 and Alt+0.
constexpr int kAltCodes[] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306, 305, 280, 281, 272, 275,
                             287, 276, 278, 303, 273, 301, 277, 300, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385};

// Whether the text-pattern table is there: found out once, on the first call.
std::atomic<int> tableState{0};  // 0 not asked, 1 there, 2 missing

Value descriptor() {
  Value d;
  return rt::findVar("szminta", d) ? d : Value();
}

bool tableMissing() {
  if (tableState.load() == 0) {
    const std::string file = elem(elem(descriptor(), 1), 1).stringOr("");
    tableState.store(!file.empty() && VANDBFILE(file) ? 1 : 2);
  }
  return tableState.load() == 2;
}

bool memoField(table::WorkArea* w, int field) {
  if (!w || field < 1 || field > w->fieldCount()) return false;
  return w->structure()[static_cast<size_t>(field - 1)].type == 'M';
}

std::string fromCaret(const std::string& s, size_t caret1) { return std::string(rt::utf8Mid(s, caret1 - 1)); }
std::string toCaret(const std::string& s, size_t caret1) { return std::string(rt::utf8Left(s, caret1 - 1)); }

std::string crlfToBars(std::string s) {
  for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.replace(p, 2, "|");
  return s;
}

}  // namespace

void SZM2(const Value& control, Value* changed, const Value& key) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  if (tableMissing()) return;
  // Only entry fields have a subscript; a multi-line edit answers none.
  Value subscript;
  try {
    subscript = objMember(control, "subscript");
  } catch (const rt::RuntimeError&) {
  }
  const Value fieldNo = elem(subscript, 1);
  bool memo = !rt::isEmpty(subscript) && !rt::isEmpty(fieldNo) && memoField(areas.area(caller), static_cast<int>(fieldNo.numberOr(0)));
  const Value desc = descriptor();
  Value area;
  if (!DBSELECT(desc, Value(false), Value(2), Value(), &area)) {
    areas.select(caller);
    return;
  }
  table::WorkArea* w = areas.area(areas.current());
  Value state;
  if (memo) {
    memo = memoField(w, 3);
    state = form::OGETDATA();
  }

  Value choice;  // the text, NIL when none was chosen
  bool shown = false;
  if (rt::isEmpty(key)) {
    w->goTop();
    if (memo) {
      const Value headings = elem(desc, 3);
      if (headings.isArray() && headings.asArray()->size() >= 3)
        headings.asArray()->at(3) = Value(rt::padc(rt::alltrim(headings.asArray()->at(3).stringOr("")), 60));
    }
    const Value title = Value::array({elem(elem(desc, 1), 2), callIfExists("WMG", {Value("KVMB")})});
    const Value win = Value::array({Value(2), Value(17), Value(22), Value(60), Value(), Value(true), Value(3), Value(1)});
    const Value r = callIfExists("KODBROWSE", {desc, win, title, Value::array({Value(2), Value(3)}), Value(), Value(1),
                                               Value(3), Value(), Value(false), Value(), Value(), Value(), Value(),
                                               Value::array({Value(false), Value()})});
    shown = true;
    if (r.isArray() && r.asArray()->size() >= 2) choice = r.asArray()->at(2);
  } else {
    const int pos = static_cast<int>(key.numberOr(0)) - gui::key::altLetter('A') + 1;
    if (pos >= 1 && pos <= 35) {
      const int code = kAltCodes[pos - 1];
      std::vector<Value> texts, helps;
      w->setOrder(1);
      if (w->seek(Value(code), false)) {
        while (!w->eof() && w->fieldGet(1).numberOr(-1) == code) {
          const std::string t(rt::alltrim(w->fieldGet(3).stringOr("")));
          texts.push_back(Value::array({Value(t)}));
          helps.push_back(Value(t + " szöveg beírása"));
          w->skip();
        }
      }
      w->setOrder(2);
      if (texts.size() == 1) {
        choice = elem(texts[0], 1);
      } else if (texts.size() > 1) {
        const Value spec = callIfExists("WINDEF", {Value(static_cast<int>(texts.size()) + 1), Value(40), Value(true),
                                                   Value(9)});
        const int n = BOXMENU(Value::array(texts), Value::array(helps), Value("Szöveg választás"), Value(1), spec);
        callIfExists("ABLAKZAR");
        shown = true;
        // Leaving the box chooses nothing: the field keeps its text and caret.
        if (n > 0) choice = elem(texts[static_cast<size_t>(n - 1)], 1);
      }
    }
  }

  if (choice.isString()) {
    const std::string text(rt::alltrim(choice.asString()));
    const auto c = form::controlOf(control);
    if (c && rt::upperName(c->className()) == "TDCXGET") {
      const std::string buffer = GETBUFFER(control).stringOr("");
      const size_t length = rt::utf8Length(buffer);
      const size_t caret = static_cast<size_t>(std::max(1.0, callObj(control, "getEditPos").numberOr(1)));
      std::string before = toCaret(buffer, caret);
      if (rt::alltrim(before).empty()) before.clear();
      std::string result = before + text + fromCaret(buffer, caret);
      const size_t trimmed = rt::utf8Length(rt::rtrim(result));
      const Value newCaret = trimmed < length ? Value(static_cast<int>(trimmed) + 1) : Value();
      const std::string withBreaks = result;
      if (memo) result = crlfToBars(result);
      callObj(control, "SetData", {Value(result), Value(), newCaret});
      const Value remarks = objMember(state, "aMegj");
      if (memo && remarks.isArray() && remarks.asArray()->size() >= fieldNo.numberOr(0) &&
          rt::utf8Length(rt::rtrim(result)) > rt::utf8Length(rt::rtrim(buffer))) {
        SETCLIPMEMO(withBreaks);
        gui::postKey(c, gui::key::Down);
      }
      if (changed) *changed = Value(true);
    } else if (auto* edit = dynamic_cast<gui::MultiLineEdit*>(c.get())) {
      const std::string all = edit->text();
      const size_t caret = static_cast<size_t>(std::max(1, edit->caret()));
      edit->setText(toCaret(all, caret) + text + fromCaret(all, caret));
      edit->setCaret(static_cast<int>(caret + rt::utf8Length(text)));
    }
  }
  if (shown)
    if (auto c = form::controlOf(control)) c->setFocus();
  areas.select(caller);
}

namespace snippets_detail {
void reset() { tableState.store(0); }
}  // namespace snippets_detail

VAB_REGISTER(entry_snippets) {
  rt::registerFunction("SZM2", [](rt::Args a) {
    Value changed = a[2];
    SZM2(a[1], &changed, a[3]);
    if (a.count() >= 2) a.ref(2) = changed;
    return Value();
  }, 0, 3);
}

}  // namespace vab::entry
