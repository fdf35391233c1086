#include "ui/entry/in_cell.h"

#include <cmath>
#include <map>
#include <optional>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/entry/entry_window.h"
#include "ui/entry/memo_editor.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/form/generators.h"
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

// Thread 1's active in-cell field; function threads keep theirs in the thread object.
Value& mainActive() {
  static Value v;
  return v;
}

std::map<int, int>& fullReads() {
  static std::map<int, int> m;
  return m;
}

Value var(std::string_view name) {
  Value v;
  return rt::findVar(name, v) ? v : Value();
}

Value evalWith(const Value& block, std::vector<Value> args = {}) {
  if (!block.isBlock()) return {};
  return rt::evalBlock(block, std::span<Value>(args));
}


std::shared_ptr<gui::FunctionThread> threadR() {
  if (gui::threadNumber() == 1) return nullptr;
  auto th = gui::currentThread();
  return th && rt::upperName(th->className()) == "THREAD_R" ? th : nullptr;
}

bool isMouse(int code) { return code >= gui::ev::LbDown && code <= gui::ev::RbDblClick; }

bool navigation(int key) {
  using namespace gui::key;
  return key == PgUp || key == PgDn || key == Up || key == Down || key == ctrl(PgUp) || key == ctrl(PgDn) ||
         key == ctrl(Up) || key == ctrl(Down);
}

// The running document total, when tracked: the variable this thread sees (its own PRIVATE
// before the PUBLIC), so one thread's edit never moves another document's total.
struct Total {
  bool tracked = false;
  Value saved;
  void start(char type) {
    Value v;
    tracked = type == 'N' && rt::findVar("OsszFt", v) && v.isNumeric();
    if (tracked) saved = v;
  }
  void restore() const {
    if (tracked) rt::assignVar("OsszFt", saved);
  }
  void lower(double by) const {
    if (!tracked) return;
    const Value now = var("OsszFt");
    rt::assignVar("OsszFt", Value::number(rt::money::sub(now.numberOr(0), by), 2));
  }
};

struct Cell {
  Value browse, column, area, rect, mark, data;
  int row = 0;
};

Value dataOf(const Value& column) {
  const Value d = objMember(column, "DataLink");
  return d;
}

}  // namespace

bool recordGone(table::WorkArea& w, bool outside) {
  if (!outside && (w.eof() || !w.hidden())) return false;
  callIfExists("RMESSAGEBOX",
               {Value(), Value(),
                Value(txt("Az adatsort közben egy másik munkahely törölte vagy megváltoztatta, nem módosítható !",
                          "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht oder geändert, "
                          "er kann nicht geändert werden !",
                          "Another workstation has meanwhile deleted or changed the record, it cannot be changed !"))});
  return true;
}

FullMemoRead::FullMemoRead() { ++fullReads()[rt::currentTask().id()]; }
FullMemoRead::~FullMemoRead() {
  auto& m = fullReads();
  if (--m[rt::currentTask().id()] <= 0) m.erase(rt::currentTask().id());
}

Value KEYTRANS(int key) {
  if (key >= gui::key::fn(2) && key <= gui::key::fn(10)) return Value(-(key - gui::key::fn(2) + 1));
  if (key == gui::key::fn(11)) return Value(-40);
  if (key == gui::key::fn(12)) return Value(-41);
  if (key == gui::key::altLetter('E')) return Value(274);
  return {};
}

Value VCONV(const std::string& text, const std::string& type) {
  if (type == "N") return VALSTRTRAN(text);
  if (type == "D") return Value(rt::ctod(text));
  if (type == "L") {
    const std::string t(rt::ltrim(text));
    if (t.starts_with("I") || t.starts_with(".T.")) return Value(true);
    if (t.starts_with("N") || t.starts_with(".F.")) return Value(false);
    return Value(text);
  }
  return Value(text);
}

std::string MEMOJELZ(const std::string& memo, int widthArg, bool full, bool browseWidth) {
  if (full || fullReads().count(rt::currentTask().id())) return memo;
  const int width = browseWidth ? widthArg : std::max(widthArg, 40);
  if (rt::isEmpty(Value(memo))) return std::string(static_cast<size_t>(std::max(0, width)), ' ');
  std::string t = MEMORTRIM(memo);
  for (size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, 1, '|');
  const std::string trimmed(rt::rtrim(t));
  if (static_cast<int>(rt::utf8Length(trimmed)) > width - 3)
    return std::string(rt::utf8Left(trimmed, static_cast<size_t>(std::max(0, width - 3)))) + "...";
  return rt::padr(t, static_cast<size_t>(std::max(0, width)));
}

Value BRGETGET() {
  if (auto th = threadR()) return th->getMember("oGetActive");
  return mainActive();
}

Value GETGEN_B(const Value& parent, const Value& when, const Value& valid, const Value& data, const Value& picture,
               const Value& rect, const Value& readOnly) {
  const Value current = evalWith(data);
  int len = 2;
  bool snippets = false;
  switch (current.type()) {
    case rt::Type::Character:
      len = static_cast<int>(rt::utf8Length(current.asString())) + 1;
      snippets = rt::varExists("SZMINTA");
      break;
    case rt::Type::Date:
      len = var("SMEvezred").logicalOr(false) ? 11 : 9;
      break;
    case rt::Type::Numeric:
      len = picture.isString() && !picture.asString().empty() ? static_cast<int>(rt::utf8Length(picture.asString())) + 1 : 11;
      break;
    default:
      break;
  }
  Value font;
  if (!rt::isEmpty(readOnly)) font = callIfExists("ZTDEFAULTFONT");
  else if (rt::varExists("BrEditFont")) font = callIfExists("ZTDEFAULTFONT");
  std::vector<Value> args = {Value(0),   Value(0),   data,         parent,     Value(len), parent,
                             picture,    valid,      when,         Value("E"), Value(),    Value(true),
                             Value(),    Value(true), Value(rt::isEmpty(readOnly)), Value(4), Value(true),
                             Value(true), font,      Value(false)};
  args.resize(29);
  const Value get = callIfExists("TDXGET", std::move(args));
  auto c = controlOf(get);
  if (!c) return get;
  if (current.isNumeric()) {
    if (auto* f = dynamic_cast<gui::EntryField*>(c.get())) f->setAlignment(2);
  }
  auto at = [&](size_t i) { return rect.isArray() && rect.asArray()->size() >= i ? rect.asArray()->at(i).numberOr(0) : 0; };
  c->setPosAndSize({at(1), at(2)}, {at(3) - at(1), at(4) - at(2)});
  c->show();
  if (snippets) {
    std::weak_ptr<rt::Object> weak = get.asObject();
    get.asObject()->setMember("aHotKeys", Value::array({Value::array({Value(gui::key::fn(2)),
                                                                      Value(rt::CodeBlock::fromFunction([weak](Args b) {
                                                                        if (auto o = weak.lock()) {
                                                                          std::vector<Value> argv{Value(rt::ObjectPtr(o)), b[2]};
                                                                          rt::callFunction("SZM2", Args(std::span<Value>(argv)));
                                                                          if (b.count() >= 2) b.ref(2) = argv[1];
                                                                        }
                                                                        return Value();
                                                                      }, "{|oGet,lExit|szm2(oGet,@lExit)}"))})}));
  }
  std::weak_ptr<gui::Control> weakC = c;
  c->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([weakC](Args) {
    if (auto f = weakC.lock()) callObj(Value(rt::ObjectPtr(f)), "tdGetSet");
    return Value();
  })));
  c->setEventBlock(gui::ev::KillFocus, Value(rt::CodeBlock::fromFunction([weakC](Args) {
    if (auto f = weakC.lock()) {
      const Value self{rt::ObjectPtr(f)};
      f->setMember("lEscList", Value(false));
      if (!objMember(self, "aHelpmsg").isNil()) callObj(self, "clrHelp");
    }
    return Value();
  })));
  callObj(get, "setData");
  return get;
}

namespace {

// The edit of one cell, for a table browse (`table`) or an array browse.
Value editCell(const Value& browse, const Value& descriptor, bool append, bool table, const Value& pictureArg) {
  const Value column = callObj(browse, "GetColumn", {callObj(browse, "colPos").isNil() ? objMember(browse, "colPos")
                                                                                       : callObj(browse, "colPos")});
  const Value area = objMember(column, "DataArea");
  const Value rowPos = objMember(browse, "rowPos");
  const Value rect = callObj(area, "CellRect", {rowPos});
  const bool elf = rt::varExists("GetElfFL");
  const Value mark = objMember(column, "cargo");
  const Value data = dataOf(column);
  table::WorkArea* w = table::workAreas().area(table::workAreas().current());

  // The empty-table pass holds for this edit only.
  const bool empty = table && !append && w && w->lastRec() < 2 && rt::isEmpty(w->fieldGet(1));
  if (mark.isNil()) return {};
  if (table && mark.isLogical() && mark.asLogical() && !append && !empty) return {};

  const bool tableLocked = table && descriptor.isArray() && descriptor.asArray()->size() >= 1 &&
                           vab::elem(descriptor.asArray()->at(1), 3).logicalOr(false);
  if (table && !tableLocked && !DB_IO(descriptor, 4)) return {};
  if (table && w && recordGone(*w)) {
    if (!tableLocked) DB_IO(descriptor, 6);
    callObj(browse, "RefreshAll");
    return {};
  }

  bool written = false;
  Value lastKey;
  auto finish = [&] {
    if (table) {
      if (written) DB_IO(descriptor, 7);
      if (!tableLocked) DB_IO(descriptor, 6);
    }
    callObj(browse, "refreshCurrent");
    return lastKey;
  };

  if (mark.isString()) {
    Value full;
    {
      FullMemoRead reading;
      full = evalWith(data);
    }
    const Value r = MEDIT(full, Value::array({Value(6), Value(5), Value(18), Value(75), Value(), Value(true), Value(3), Value(1)}),
                          objMember(column, "heading"), Value(mark.asString() == "I"));
    if (!r.isNil()) {
      evalWith(data, {r});
      written = true;
    }
    return finish();
  }

  std::string type = objMember(column, "cDataType").stringOr("");
  const Value current = evalWith(data);
  if (type.empty()) type = std::string(1, rt::typeLetter(current.type()));
  Value picture;
  if (type == "N") {
    std::string p = objMember(column, "Picture").stringOr("");
    if (p.empty()) p = PIC_GEN(DATATOSTR(current), false, 1);
    std::erase(p, ',');
    picture = Value(p);
  } else if (type == "L") {
    picture = Value("!");
  }
  if (!table && !rt::isEmpty(pictureArg)) picture = pictureArg;
  int decimals = -1;
  if (!table && picture.isString()) {
    const std::string& p = picture.asString();
    if (const size_t dot = p.find('.'); dot != std::string::npos) decimals = static_cast<int>(p.size() - dot - 1);
  }
  Total total;
  if (table) total.start(type[0]);
  Value valid, when;
  if (mark.isBlock()) {
    valid = mark;
  } else if (mark.isArray()) {
    valid = vab::elem(mark, 1);
    if (!vab::elem(mark, 2).isNil()) picture = vab::elem(mark, 2);
    if (vab::elem(mark, 3).isBlock()) when = vab::elem(mark, 3);
  }
  if (when.isBlock() && !evalWith(when).logicalOr(true)) {
    if (auto b = controlOf(browse)) {
      gui::postKey(b, gui::key::Right);
      gui::postKey(b, gui::key::Enter);
    }
    return finish();
  }

  const Value get = GETGEN_B(area, when, valid, data, picture, rect);
  auto field = controlOf(get);
  if (!field) return finish();
  const std::shared_ptr<gui::Control> before = focusControl();
  field->setFocus();
  TDMTQ();
  Value previousActive;
  auto th = threadR();
  if (th) {
    previousActive = th->getMember("oGetActive");
    th->setMember("oGetActive", get);
  } else {
    mainActive() = get;
  }
  const Value original = evalWith(data);
  // Giving up writes nothing: the record gets back the very bytes it had (a value shown through
  // a picture, or bytes no number reads, would not survive a round trip through the text).
  std::optional<table::WorkArea::RecordImage> image;
  if (table && w) image = w->recordImage();
  if (rt::varExists("xGetOriginal")) rt::assignVar("xGetOriginal", original);
  const Value savedList = form::AGETLIST();
  form::SETAGETLIST(Value::array({get}));

  auto restore = [&] {
    if (image) w->restoreImage(*image);
    // A cell of another area or of an array: its value before the edit, only when it changed.
    if (!rt::valuesEqual(evalWith(data), original, true)) evalWith(data, {original});
  };
  gui::Event last;
  int keptKey = 0;
  for (;;) {
    last = gui::nextEvent();
    const bool onField = last.target && rt::upperName(last.target->className()) == "TDCXGET";
    if (last.code == gui::ev::Keyboard && onField) {
      const int key = gui::keyOf(last);
      lastKey = Value(key);
      if (key == 27) {
        restore();
        break;
      }
      if (key == 13 || (elf && (key == gui::key::Up || key == gui::key::Down))) {
        if (table && total.tracked) {
          const double before = VALSTRTRAN(objMember(get, "cOriginal").stringOr("")).numberOr(0);
          total.lower(before - evalWith(data).numberOr(0));
        }
        if (!rt::varExists("GETENTERNO")) form::SETGETLASTKEY(Value(13));
        const Value v = objMember(get, "bvalid");
        const bool passed = rt::isEmpty(v) || evalWith(v, {get}).logicalOr(false);
        if (passed) {
          Value value = callObj(get, "GetData");
          if (decimals >= 0 && value.isNumeric()) value = Value::number(rt::roundHalfAway(value.asNumber(), decimals), decimals);
          evalWith(data, {value});
          callObj(browse, "RefreshCurrent");
          const std::string before = objMember(get, "cOriginal").stringOr("");
          get.asObject()->setMember("cOriginal", Value(DATATOSTR(value)));
          written = true;
          if (callIfExists("TRACEKELL").logicalOr(false) && !objMember(column, "xFldSpec").isNil() && w) {
            const Value change = Value::array({objMember(column, "xFldSpec"), Value(before), Value(DATATOSTR(value))});
            callIfExists("GTRACE", {Value::array({Value(w->alias()), Value(static_cast<int>(w->recNo())),
                                                  Value(DATATOSTR(w->fieldGet(1))), change}),
                                    Value("M")});
            if (table && rt::functionExists("R_MODELL")) rt::callFunction("R_MODELL", {objMember(column, "xFldSpec")});
          }
        } else {
          restore();
          total.restore();
          if (elf && key == gui::key::Up) callObj(browse, "Up");
          if (elf && key == gui::key::Down) callObj(browse, "Down");
        }
        break;
      }
      if (navigation(key)) {
        restore();
        keptKey = key;
        break;
      }
      if (key == gui::key::fn(2) && rt::isEmpty(callIfExists("SETKEY_R", {Value(-1)})) &&
          form::TDGETOBJ(Value(rt::ObjectPtr(last.target)))) {
        const std::string t = callObj(Value(rt::ObjectPtr(last.target)), "Type").stringOr("");
        if (t == "D" || t == "N") {
          callIfExists(t == "D" ? "NAPT_" : "CALC_");
          TDMTQ();
          continue;
        }
      }
    }
    if (last.code == gui::ev::Keyboard) {
      const Value code = KEYTRANS(gui::keyOf(last));
      if (!code.isNil()) {
        const Value hot = callIfExists("SETKEY_R", {code});
        if (hot.isBlock()) {
          rt::evalBlock(hot);
          continue;
        }
      }
    }
    if (isMouse(last.code) && !onField) {
      restore();
      total.restore();
      callObj(browse, "RefreshCurrent");
      break;
    }
    gui::dispatchEvent(last);
  }
  form::SETAGETLIST(savedList);
  if (before && !before->destroyed()) before->setFocus();
  field->destroy();
  if (isMouse(last.code) && last.target && rt::upperName(last.target->className()) != "TDCXGET") {
    gui::dispatchEvent(last);
  } else if (keptKey != 0) {
    if (auto b = controlOf(browse)) gui::postKey(b, keptKey);
  }
  if (th) th->setMember("oGetActive", previousActive);
  else mainActive() = Value();
  return finish();
}

}  // namespace

Value DOGET(const Value& browse, const Value& descriptor, bool append) { return editCell(browse, descriptor, append, true, {}); }

Value DOGETA(const Value& browse, const Value& picture) { return editCell(browse, {}, false, false, picture); }

VAB_REGISTER(entry_in_cell) {
  rt::registerFunction("DOGET", [](Args a) { return DOGET(a[1], a[2], a[3].logicalOr(false)); }, 0, 4);
  rt::registerFunction("DOGETA", [](Args a) { return DOGETA(a[1], a[2]); }, 0, 2);
  rt::registerFunction("GETGEN_B", [](Args a) { return GETGEN_B(a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }, 0, 7);
  rt::registerFunction("VCONV", [](Args a) { return VCONV(a[1].stringOr(""), a[2].stringOr("")); }, 0, 2);
  rt::registerFunction("KEYTRANS", [](Args a) { return KEYTRANS(static_cast<int>(a[1].numberOr(0))); }, 0, 1);
  rt::registerFunction("MEMOJELZ", [](Args a) {
    // The browse generator's own columns keep their width.
    const auto& stack = rt::currentTask().callStack;
    const bool generator = !stack.empty() && rt::upperName(stack.back().name) == "KODBROWGEN";
    return Value(MEMOJELZ(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)), a[3].logicalOr(false), generator));
  }, 0, 3);
  rt::registerFunction("BRGETGET", [](Args) { return BRGETGET(); }, 0, 0);
}

}  // namespace vab::entry
