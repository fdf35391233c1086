#include "print/lists/genlev.h"

#include <algorithm>
#include <cmath>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/arrays.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/criteria_entry.h"
#include "print/lists/criteria_memory.h"
#include "print/lists/expr_text.h"
#include "print/lists/list_fields.h"
#include "ui/entry/xget.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_layout.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/date_checks.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;
namespace key = gui::key;

namespace genlev_layout {

size_t rowsNeeded(size_t visible, const Value& pages, const std::vector<Value>& visibleSpecs) {
  if (!pages.isArray() || pages.asArray()->size() == 0) return visible;
  size_t n = 0, next = 0;
  for (const Value& page : pages.asArray()->items) {
    if (!page.isArray() || page.asArray()->size() < 2) continue;
    Value& list = page.asArray()->at(2);
    if (list.isNumeric()) {
      std::vector<Value> specs;
      for (int64_t i = 0; i < list.asInt() && next < visibleSpecs.size(); ++i) specs.push_back(visibleSpecs[next++]);
      list = Value::array(std::move(specs));
    }
    n = std::max(n, list.isArray() ? list.asArray()->size() : 0);
  }
  return n;
}

double bottomRow(double top, size_t rows, double rowStep, double labelCol, bool pages) {
  return top + static_cast<double>(rows) * rowStep + labelCol + 4 + (pages ? 2.5 : 0);
}

double entryColumn(double panelResult) {
  const double c = panelResult + 1;
  return c - std::floor(c / 7.5);
}

ButtonRow buttons(double windowWidth, bool previous) {
  ButtonRow r;
  const double total = previous ? 300 : 200;
  const int count = previous ? 3 : 2;
  r.gap = (windowWidth - total) / (count + 1);
  r.width = total / count;
  for (int i = 1; i <= count; ++i) r.x.push_back(i * r.gap + (i - 1) * r.width);
  return r;
}

void noteShift(Shift& s, double toX, double neededX) {
  if (toX >= neededX) return;
  if (!s.any) s = {true, toX, neededX};
  else s.to = std::max(s.to, neededX);
}

}  // namespace genlev_layout

namespace {

using util::callIfExists;

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}
Value obj(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

double fontWidth() { return callIfExists("DEF_FONTWIDTH").numberOr(8); }
double fontHeight() { return callIfExists("DEF_FONTHEIGHT").numberOr(16); }

const char* byLanguage(int lang, const char* hu, const char* de, const char* en) {
  return lang == 2 ? de : lang == 3 ? en : hu;
}

// The get/set block of row i, element j of the window's rows.
Value rowBlock(const Value& rows, size_t i, size_t j) {
  return Value(rt::CodeBlock::fromFunction(
      [rows, i, j](rt::Args a) -> Value {
        Value row = elem(rows, i);
        if (!row.isArray()) return Value();
        while (row.asArray()->size() < j) row.asArray()->items.emplace_back();
        Value& slot = row.asArray()->items[j - 1];
        if (a.count() >= 1) slot = a[1];
        return slot;
      },
      "{|x|IIf(x==NIL,aFelt[" + std::to_string(i) + "][" + std::to_string(j) + "],aFelt[" + std::to_string(i) + "][" +
          std::to_string(j) + "]:=x)}"));
}

std::string typeAndText(const Value& spec, std::string* text) {
  std::vector<Value> args{spec, Value()};
  const Value r =
      rt::functionExists("CADATGEN") ? rt::callFunction("CADATGEN", rt::Args(std::span<Value>(args))) : Value();
  if (text) *text = r.stringOr("");
  return args[1].stringOr("");
}

std::shared_ptr<entry::TdcXget> entryField(const std::shared_ptr<gui::Control>& c) {
  return std::dynamic_pointer_cast<entry::TdcXget>(c);
}
bool isEntryField(const std::shared_ptr<gui::Control>& c) { return entryField(c) != nullptr; }
std::string fieldType(const std::shared_ptr<gui::Control>& c) {
  auto f = entryField(c);
  return f ? f->type() : "";
}
// The field's edit text holds nothing but blanks.
bool fieldEmpty(const std::shared_ptr<gui::Control>& c) {
  auto f = entryField(c);
  return !f || rt::alltrim(f->getEditBuffer()).empty();
}

// Evaluates a block bound to a hot key number (-1 F2, -2 F3) of this thread; false when none.
Value hotKey(int number) { return callIfExists("SETKEY_R", {Value(number)}); }

struct Restore {
  std::function<void()> fn;
  ~Restore() {
    if (fn) fn();
  }
};

}  // namespace

Value GENLEV(rt::Args a) {
  VAB_PROC("GENLEV");
  const size_t argc = a.count();
  const Value nOffset = a[1];
  const Value aTable = a[2];
  const Value aWin = a[3];
  const Value xTitle = a[4];
  Value aSpecs = a[5];
  Value aControls = a[6];
  double nToCol = a[7].numberOr(0);
  const double nCharWidth = a[8].numberOr(10);
  const Value aPreset = a[12];
  const Value aPages = a[13];
  rt::Task& task = rt::currentTask();
  auto& was = table::workAreas();

  // 1. Entry date format, hot keys, nesting, the table's name, language, thread.
  const std::string oldFormat = task.settings.dateFormat;
  GDATFORMSET(Value(1));
  const Value hotKeys = criteriaHotKeys();
  const bool nested = VOLTPROC(Value("FELSOROL"));
  const int lang = util::languageIndex();
  const int thread = gui::threadNumber();
  const bool tscreen = rt::varExists("TScreen");
  // The program's thread object keeps the window spec, the last key and the query log.
  auto threadObj = thread > 1 ? gui::currentThread() : nullptr;
  if (threadObj && rt::upperName(threadObj->className()) != "THREAD_R") threadObj = nullptr;

  // 2. The run-time variables the entry fields and the called routines see.
  rt::PrivateScope scope;
  scope.declare("cVar", Value(""));
  scope.declare("cInd", Value(""));
  Value& aFeltVar = scope.declare("aFelt", Value::array());

  // 3. The tooltip object follows the window's thread.
  Value toolTip, toolTipThread;
  const bool tookToolTip = !nested && rt::findVar("oToolTip", toolTip) && toolTip.isObject();
  if (tookToolTip) toolTipThread = toolTip.asObject()->callMethod("setThread", rt::Args{});

  // 4. The previous criteria of this thread, when another thread stored last.
  loadPreviousCriteria(thread);
  const std::string callSite = criteriaCallSite(1);

  // 5. The thread's window spec; a saved list's variables from the run context.
  const Value keptAblak = threadObj ? threadObj->getMember("aAblak") : Value();
  if (thread > 1) takeOverSavedList(scope);
  const bool savedMode = savedListMode();
  const std::string cDataBase = elem(elem(aTable, 1), 1).stringOr("");

  // 6. Pointer, work area.
  const Value icon = callIfExists("WAITICON");
  const int homeArea = was.current();
  table::WorkArea* home = was.area(homeArea);
  const uint32_t homeRec = home ? home->recNo() : 0;
  const int homeOrder = home ? home->order() : 0;
  Restore restoreState{[&] {
    if (table::WorkArea* h = was.area(homeArea)) {
      was.select(homeArea);
      h->setOrder(homeOrder);
      h->goTo(homeRec);
    } else {
      was.select(homeArea);
    }
    task.settings.dateFormat = oldFormat;
    callIfExists("NORMALICON", {icon});
    if (threadObj) threadObj->setMember("aAblak", keptAblak);
    if (tookToolTip) toolTip.asObject()->callMethod("setThread", rt::Args(std::span<Value>(&toolTipThread, 1)));
  }};

  // 7.
  const double nRowStep = a[9].isNumeric() ? a[9].asNumber() : 1;
  const double nLabelCol = a[10].isNumeric() ? a[10].asNumber() : 1;
  DBSELECT(aTable, Value(false), Value(1));

  // 9. One criterion per field of the table.
  if (aSpecs.isNil()) {
    const size_t n = elem(aTable, 3).isArray() ? elem(aTable, 3).asArray()->size() : 0;
    aSpecs = Value::array();
    for (size_t i = 1; i <= n; ++i) aSpecs.asArray()->items.emplace_back(static_cast<int>(i));
  }
  const size_t callerCount = aSpecs.isArray() ? aSpecs.asArray()->size() : 0;

  // 10. The rows and the numeric-over-text flags.
  Value aFelt = Value::array();
  for (size_t i = 0; i < callerCount; ++i) aFelt.asArray()->items.push_back(Value::array({Value(), Value()}));
  aFeltVar = aFelt;

  // 11. A saved list's criteria of this table take the place of the caller's.
  SavedListMapping mapping = mapSavedList(cDataBase, aSpecs, aControls, aFelt, nOffset);
  aFeltVar = aFelt;
  if (mapping.returnAtOnce) {
    if (argc >= 11) a.ref(11) = Value("");
    undoSavedListMapping(mapping, aSpecs, aFelt);
    return aFelt;
  }
  const size_t count = aSpecs.isArray() ? aSpecs.asArray()->size() : 0;
  std::vector<bool> numOverText(count + 1, false);

  // 12. The controls completed, into the caller's array when it gave one.
  if (!aControls.isArray()) aControls = Value::array();
  for (size_t i = aControls.asArray()->size() + 1; i <= count; ++i) {
    std::string text;
    const std::string t = typeAndText(elem(aSpecs, i), &text);
    aControls.asArray()->items.push_back(t == "N" || t == "D" ? Value::array({Value(true)}) : Value());
    if (t == "N" || t == "D") nToCol = std::max(nToCol, static_cast<double>(rt::utf8Length(text)) + 1);
  }
  auto control = [&](size_t i) { return elem(aControls, i); };
  auto hidden = [&](size_t i) {
    const Value c = control(i);
    return c.isArray() && c.asArray()->size() >= 1 && c.asArray()->at(1).isLogical() && !c.asArray()->at(1).asLogical();
  };

  // 13. The visible criteria.
  std::vector<Value> visibleSpecs;
  for (size_t i = 1; i <= count; ++i)
    if (!hidden(i)) visibleSpecs.push_back(elem(aSpecs, i));

  // 14. The window (its bottom row written back into the caller's spec).
  const bool withPages = aPages.isArray() && aPages.asArray()->size() > 0;
  const size_t rows = genlev_layout::rowsNeeded(visibleSpecs.size(), aPages, visibleSpecs);
  if (aWin.isArray() && aWin.asArray()->size() >= 3)
    aWin.asArray()->at(3) =
        Value::number(genlev_layout::bottomRow(elem(aWin, 1).numberOr(0), rows, nRowStep, nLabelCol, withPages));
  const std::string title = xTitle.isArray() ? elem(xTitle, 1).stringOr("") : xTitle.stringOr("");
  const Value winV = callIfExists("ABLAKNYIT", {aWin, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})}), Value(), Value(),
                                        Value(2)});
  auto window = winV.isObject() ? std::dynamic_pointer_cast<gui::Window>(winV.asObject()) : nullptr;
  Value area = window ? obj(window->drawingAreaPtr()) : Value();
  if (auto ar = controlOf(area))
    ar->setEventBlock(gui::ev::Resize, Value(rt::CodeBlock::fromFunction([](rt::Args x) {
                        return callIfExists("SIZEGETWIN", {x[1], x[2], x[3]});
                      })));
  Value tabs = Value::array();
  if (withPages && controlOf(area)) {
    const size_t p = aPages.asArray()->size();
    const double share = 100.0 / static_cast<double>(p);
    auto ar = controlOf(area);
    const gui::Size sz = ar->size();
    std::vector<Value> made(p);
    for (size_t k = p; k >= 1; --k) {
      auto page = gui::makeControl<gui::TabPage>(*ar, gui::Point{5, 3.75 * fontHeight()},
                                                 gui::Size{sz.width - 10, sz.height - 4.25 * fontHeight()});
      page->setCaption(elem(elem(aPages, k), 1).stringOr(""));
      page->setOffsets(static_cast<double>(k - 1) * share, k == p ? 0 : 100 - static_cast<double>(k) * share);
      if (k > 1) page->minimize();
      const Value pv = obj(page);
      page->activateBlock = Value(rt::CodeBlock::fromFunction([pv](rt::Args) { return callIfExists("TABACTGET", {pv}); }));
      made[k - 1] = pv;
    }
    tabs = Value::array(std::move(made));
  }

  // The label panel and the entry column.
  Value panelSpecs = Value::array(visibleSpecs);
  const double panel = LISTFIELDS(aTable, {}, {}, Value(1), Value(nOffset.isNumeric()), panelSpecs, nOffset,
                                  Value::number(nRowStep), Value::number(nLabelCol), aWin, winV,
                                  mapping.mapped ? mapping.numbers : Value(), aPages, tabs);
  const double c = genlev_layout::entryColumn(panel);
  const Value status = callIfExists("STATUSBAR", {winV});

  // 15. The rows and the entry fields.
  Value gets = Value::array();
  double rowCounter = nRowStep, rowOffset = 0, rightEdge = 0;
  genlev_layout::Shift shift;
  size_t page = 1, onPage = 0;
  Value parent = withPages ? elem(tabs, 1) : area;
  const double fw = fontWidth();
  auto makeField = [&](size_t i, size_t j, double column, const Value& valid, const Value& picture) {
    std::vector<Value> gargs{parent, winV, aWin, Value::number(rowCounter - rowOffset), Value::number(column), Value(),
                             valid, rowBlock(aFelt, i, j), Value("aFelt"), picture};
    const Value get =
        rt::functionExists("GETGEN") ? rt::callFunction("GETGEN", rt::Args(std::span<Value>(gargs))) : Value();
    if (auto gc = controlOf(get)) rightEdge = std::max(rightEdge, gc->position().x + gc->size().width);
    return get;
  };
  auto validOnce = [&](const Value& get, const Value& value) {
    auto gc = controlOf(get);
    if (!gc || rt::isEmpty(value)) return;
    const Value valid = gc->getMember("bValid");
    if (!valid.isBlock()) return;
    form::SETOGETACTIVE(get);
    gc->callMethod("SetChanged", rt::Args(std::span<Value>(std::vector<Value>{Value(true)}.data(), 1)));
    rt::evalBlock(valid);
  };
  for (size_t i = 1; i <= count; ++i) {
    Value row = elem(aFelt, i);
    Value ctl = control(i);
    if (hidden(i)) {
      aFelt.asArray()->at(static_cast<int64_t>(i)) = Value::array({elem(ctl, 2), elem(ctl, 3)});
      continue;
    }
    const Value spec = elem(aSpecs, i);
    std::string text;
    const std::string type = typeAndText(spec, &text);
    if (elem(row, 1).isNil()) {
      if (type == "C" || type == "M") {
        const size_t width = std::min<size_t>(rt::utf8Length(text), static_cast<size_t>(nCharWidth));
        row.asArray()->at(1) = Value(std::string(width == 0 ? static_cast<size_t>(nCharWidth) : width, ' '));
      } else {
        const Value current = callIfExists("ADATGEN", {spec});
        Value empty = current.isString() ? Value(std::string(rt::utf8Length(current.asString()), ' ')) : EMPTYVALGEN(current);
        if (empty.isNil()) {
          empty = Value(" ");
          callIfExists("VEZERSET", {aControls, Value(static_cast<int>(i))});
          ctl = control(i);
        }
        row.asArray()->at(1) = empty;
      }
    }
    if (type == "N" && elem(ctl, 3).isNil()) {
      aControls.asArray()->at(static_cast<int64_t>(i)) = callIfExists("LPICGEN", {Value(text), ctl});
      ctl = control(i);
    }
    if (type == "D" && rt::isEmpty(elem(ctl, 2))) {
      if (!ctl.isArray()) ctl = Value::array({Value(), Value(), Value()});
      while (ctl.asArray()->size() < 2) ctl.asArray()->items.emplace_back();
      ctl.asArray()->at(2) = Value(rt::CodeBlock::fromFunction([](rt::Args) {
        const Value ok = callIfExists("D_JODAT");
        return ok.isNil() ? Value(true) : ok;
      }, "{||D_JoDat()}"));
      aControls.asArray()->at(static_cast<int64_t>(i)) = ctl;
    }
    if (type == "N" && elem(row, 1).isString()) {
      numOverText[i] = true;
      row.asArray()->at(1) = Value(rt::val(row.asArray()->at(1).asString()));
    }
    row.asArray()->at(2) = row.asArray()->at(1);
    for (size_t j = 1; j <= 2; ++j)
      if (!elem(ctl, 4 + j).isNil()) row.asArray()->at(static_cast<int64_t>(j)) = elem(ctl, 4 + j);
    if (!elem(ctl, 7).isNil()) row.asArray()->items.emplace_back(true);
    if (aPreset.isArray() && elem(aPreset, i).isArray()) {
      row = elem(aPreset, i);
      aFelt.asArray()->at(static_cast<int64_t>(i)) = row;
    }
    std::vector<Value> hargs{callIfExists("GENLSTHELP", {spec, ctl}), Value()};
    const Value helpText =
        rt::functionExists("HELPCOLL") ? rt::callFunction("HELPCOLL", rt::Args(std::span<Value>(hargs))) : Value("");
    rt::assignVar("cInd", Value(std::to_string(i)));
    const Value valid = elem(ctl, 2), picture = elem(ctl, 3);
    const bool range = elem(ctl, 1).logicalOr(false);
    const Value from = makeField(i, 1, c - 1, valid, picture);
    const std::string help = helpText.stringOr("");
    auto setUp = [&](const Value& get, size_t j, const std::string& h) {
      auto gc = controlOf(get);
      if (!gc) return;
      gc->setMember("Subscript", Value::array({Value(static_cast<int>(i)), Value(static_cast<int>(j))}));
      gc->setMember("aHelpmsg", Value::array({status, Value(h), hargs[1]}));
      gc->setTooltipText(callIfExists("LEVTOOLTIP", {Value(h), Value(type), gc->getMember("bValid")}).stringOr(""));
      if (hotKeys.isArray() && hotKeys.asArray()->size() > 0) gc->setMember("aHotKeys", hotKeys);
      gets.asArray()->items.push_back(get);
    };
    setUp(from, 1, help);
    validOnce(from, elem(row, 1));
    if (range) {
      const std::string fromHelp = help + "  [ - " + byLanguage(lang, "tól ]", "von ]", "from ]");
      if (auto gc = controlOf(from)) gc->setMember("aHelpmsg", Value::array({status, Value(fromHelp), hargs[1]}));
      const Value to = makeField(i, 2, c + nToCol, valid, picture);
      setUp(to, 2, help + "  [ - " + byLanguage(lang, "ig ]", "bis ]", "to ]"));
      validOnce(to, elem(row, 2));
      rt::assignVar("cVar", Value(rt::str(static_cast<double>(i))));
      if (auto tc = controlOf(to)) {
        const Value old = tc->getMember("bValid");
        tc->setMember("bValid", callIfExists("TOLIGBLK", {Value(static_cast<int>(i)), old}));
        if (auto fc = controlOf(from))
          genlev_layout::noteShift(shift, tc->position().x, fc->position().x + fc->size().width + 1.5 * fw);
      }
    }
    rowCounter += nRowStep;
    if (withPages) {
      ++onPage;
      const Value list = elem(elem(aPages, page), 2);
      if (onPage >= (list.isArray() ? list.asArray()->size() : 0) && page < aPages.asArray()->size()) {
        ++page;
        onPage = 0;
        parent = elem(tabs, page);
        rowOffset = rowCounter - nRowStep;
      }
    }
  }
  // "to" fields that would overlap their "from" fields move right together.
  if (shift.any)
    for (const Value& g : gets.asArray()->items)
      if (auto gc = controlOf(g); gc && gc->position().x == shift.from) {
        gc->setPos(gui::Point{shift.to, gc->position().y});
        rightEdge = std::max(rightEdge, shift.to + gc->size().width + 1.5 * fw);
      }
  const double frame = callIfExists("ABLAKKERET").numberOr(4);
  if (window && rightEdge + frame >= window->size().width)
    callIfExists("ABLAKNOVEL", {winV, Value::number(rightEdge + frame), Value(true)});

  // 16. A saved list's values into the fields; whether the previous criteria can be offered.
  if (savedMode) fillSavedCriteria(mapping, gets);
  const bool previous = canOfferPrevious(callSite, count);

  // 17. The button row; the caller's function keys are saved and cleared meanwhile, F3 repeats.
  const Value savedKeys = callIfExists("SAVSETK");
  Restore restoreKeys{[&] { callIfExists("RESTSETK", {savedKeys}); }};
  if (previous) callIfExists("SETKEY_R", {Value(-2), previousCriteriaBlock(aFelt, gets)});
  if (window) {
    const genlev_layout::ButtonRow br = genlev_layout::buttons(window->drawingArea().size().width, previous);
    Value buttons = Value::array();
    const Value info = callIfExists("INFOGOMB", {threadObj ? Value(rt::ObjectPtr(threadObj)) : Value(), winV, Value::number(fw / 2), Value(false)});
    (void)info;
    const Value back = callIfExists("PBGENR", {callIfExists("WMG_S", {Value("K")}), Value(gui::ev::Close), Value(), winV,
                                       Value::number(br.x[0]), Value(), Value(tscreen)});
    if (auto b = controlOf(back)) b->setTooltipText(callIfExists("R_TOOL", {Value(2)}).stringOr(""));
    const Value ok = callIfExists("PBGENR", {callIfExists("WMG_S", {Value("J")}), Value(gui::ev::Keyboard), Value(key::PgDn), winV,
                                     Value::number(br.x[1]), Value(), Value(tscreen)});
    if (auto b = controlOf(ok)) b->setTooltipText(callIfExists("R_TOOL", {Value(3)}).stringOr(""));
    for (const Value& b : {back, ok})
      if (!b.isNil()) buttons.asArray()->items.push_back(b);
    if (previous) {
      const std::string repeat = std::string("F3 : ") + byLanguage(lang, "Előző ism.", "Voriges wiederh.", "Repeat prev.");
      const Value f3 = callIfExists("PBGENR", {Value(repeat), Value(gui::ev::Keyboard), Value(key::fn(3)), winV,
                                       Value::number(br.x[2]), Value(), Value(tscreen)});
      if (!f3.isNil()) buttons.asArray()->items.push_back(f3);
    }
    if (tscreen) {
      double x = 10;
      if (!buttons.asArray()->items.empty())
        if (auto last = controlOf(buttons.asArray()->items.back())) x = last->position().x + last->size().width + 10;
      struct Touch {
        const char* caption;
        std::function<Value()> action;
      };
      const std::vector<Touch> touch = {
          {"Le", [] { return callIfExists("TGETFELLE", {Value(65576)}); }},
          {"Fel", [] { return callIfExists("TGETFELLE", {Value(65574)}); }},
          {"Billentyű", [] { return callIfExists("TGETBILL"); }},
          {"Keres", [] { return callIfExists("TGETKERES"); }},
          {"+", [] { return callIfExists("TGETVALT", {Value("+")}); }},
          {"-", [] { return callIfExists("TGETVALT", {Value("-")}); }},
      };
      for (const Touch& t : touch) {
        const Value b = callIfExists("BUTTONGEN", {Value(rt::padc(t.caption, 6)),
                                           Value(rt::CodeBlock::fromFunction([fn = t.action](rt::Args) { return fn(); })),
                                           Value::number(x), Value(true), winV, Value(true)});
        if (auto bc = controlOf(b)) {
          buttons.asArray()->items.push_back(b);
          x = bc->position().x + bc->size().width + 10;
        }
      }
    }
    callIfExists("BUTTONELOSZT", {buttons, winV, Value(true)});
  }

  // 18. Keys between the fields; the thread's entry-field list.
  if (window)
    window->keyboardBlock = Value(rt::CodeBlock::fromFunction([weak = std::weak_ptr<gui::Window>(window)](rt::Args k) {
      auto w = weak.lock();
      return callIfExists("DEMOXKEYS", {k[1], k[2], w ? Value(rt::ObjectPtr(w)) : Value()});
    }));
  const Value keptGets = form::AGETLIST();
  form::SETAGETLIST(gets);
  if (!gets.asArray()->items.empty()) form::SETOGETACTIVE(gets.asArray()->items.front());

  // 19. Show it, focus on the first field with its help.
  if (window) {
    window->show();
    callIfExists("NORMALICON", {icon});
    std::weak_ptr<gui::Window> weak = window;
    window->setEventBlock(gui::ev::SetFocus, Value(rt::CodeBlock::fromFunction([weak](rt::Args) {
                            auto w = weak.lock();
                            return callIfExists("ZT_SETGTFOCUS", {w ? Value(rt::ObjectPtr(w)) : Value()});
                          })));
  }
  if (!gets.asArray()->items.empty()) {
    const Value first = gets.asArray()->items.front();
    if (auto fc = controlOf(first)) fc->setFocus();
    const Value msg = controlOf(first) ? controlOf(first)->getMember("aHelpmsg") : Value();
    if (!rt::isEmpty(elem(msg, 2)))
      if (auto st = controlOf(elem(msg, 1))) st->setCaption(elem(msg, 2).stringOr(""));
  }

  // 20. The caller's pre-block runs once with the window.
  Value pre;
  const bool tookPre = rt::findVar("bGetPreBlk", pre) && !rt::isEmpty(pre);
  if (tookPre) {
    Value w = winV;
    rt::evalBlock(pre, std::span<Value>(&w, 1));
    rt::assignVar("bGetPreBlk", Value());
  }
  callIfExists("TDMTQ");

  // 21. The event loop.
  // Closing a saved list's later table accepts: the run goes on with the criteria it has.
  const bool savedListClose = savedMode;
  auto setLastKey = [&](int k) {
    if (threadObj) threadObj->setMember("nLastKey", Value(k));
  };
  int lastKey = 0;
  for (;;) {
    lastKey = 0;
    gui::Event e = gui::nextEvent();
    if (e.code == gui::ev::Close) {
      lastKey = savedListClose && !rt::isEmpty(nOffset) ? 3 : 27;
      setLastKey(lastKey);
      break;
    }
    if (e.code == gui::ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.numberOr(0));
      lastKey = k;
      setLastKey(k);
      auto target = e.target;
      const bool entry = isEntryField(target);
      const std::string ftype = entry ? fieldType(target) : "";
      if (k == key::fn(3) && hotKey(-2).isBlock()) {
        rt::evalBlock(hotKey(-2));
        continue;
      }
      if (entry && (ftype == "N" || ftype == "D")) {
        if (k == key::fn(2) && !hotKey(-1).isBlock()) {
          callIfExists(ftype == "D" ? "NAPT_" : "CALC_");
          continue;
        }
        if (k == ';') {
          if (!nested) callIfExists("FELSOROL", {aTable, aSpecs, aControls, Value::number(nToCol), aFelt, Value(rt::aclone(*aWin.asArray()))});
          continue;
        }
      }
      if (entry && ftype == "C" && k == ';' && fieldEmpty(target)) {
        if (!nested)
          callIfExists("FELSOROL", {aTable, aSpecs, aControls, Value::number(nToCol), aFelt, Value(rt::aclone(*aWin.asArray())), Value(ftype)});
        continue;
      }
      if (target && util::logicalIfExists("GETDATSET", {obj(target), Value(k)}, false)) continue;
      if (k == key::ctrlLetter('P')) {
        callIfExists("PRINTSCREEN", {Value(true)});
        continue;
      }
      if (k == '!' || k == '#') {
        const Value active = callIfExists("XGETACTIVE");
        const Value sub = controlOf(active) ? controlOf(active)->getMember("Subscript") : Value();
        const Value row = elem(aFelt, static_cast<size_t>(elem(sub, 1).numberOr(0)));
        if (row.isArray()) callIfExists("SETFLDCOLOR", {active, row, k == '!' ? Value("!") : Value(true)});
        continue;
      }
      if (k == key::Enter && rt::varExists("levkilep"))
        if (auto act = controlOf(callIfExists("XGETACTIVE"))) gui::postKey(act, key::PgDn);
    }
    if (lastKey == key::Esc) {
      lastKey = savedListClose && !rt::isEmpty(nOffset) ? 3 : 27;
      setLastKey(lastKey);
      break;
    }
    if (lastKey == key::PgDn || lastKey == 3) {
      lastKey = 3;
      setLastKey(3);
      if (callIfExists("GET_ELL").numberOr(0) == 0) break;
      continue;
    }
    if (e.target) e.target->handleEvent(e.code, e.mp1, e.mp2);
  }

  // 22. The thread's list back; numbers over texts become texts again.
  form::SETAGETLIST(keptGets);
  if (tookPre) rt::assignVar("bGetPreBlk", pre);
  for (size_t i = 1; i <= count; ++i) {
    if (!numOverText[i]) continue;
    const std::string pic = elem(control(i), 3).stringOr("");
    const Value row = elem(aFelt, i);
    for (size_t j = 1; j <= 2; ++j) {
      const Value v = elem(row, j);
      row.asArray()->at(static_cast<int64_t>(j)) =
          rt::isEmpty(v) ? Value(std::string(rt::utf8Length(pic), ' ')) : Value(rt::transform(v, pic));
    }
  }

  // 23. The heading.
  if (argc >= 11) {
    a.ref(11) = lastKey == 27 || nested
                    ? Value("")
                    : callIfExists("GLEVFELT", {aTable, aSpecs, aControls, aFelt, Value(true)});
    if (a.ref(11).isNil()) a.ref(11) = Value("");
  }
  // 25. The thread's query log.
  if (thread > 1 && lastKey != 27 && !savedMode) logQuery(aSpecs, aFelt, cDataBase);
  // 26. The caller's criteria back, this window's rows at their places.
  undoSavedListMapping(mapping, aSpecs, aFelt);
  aFeltVar = aFelt;
  // 27. Accepted criteria are offered again next time.
  if (lastKey == 3) storePreviousCriteria(aFelt, callSite, thread);
  // 24, 28: work area, date format, pointer, tooltip and function keys go back on the way out.
  return lastKey == 27 ? Value::array() : aFelt;
}

VAB_REGISTER(print_lists_genlev) {
  rt::registerFunction("GENLEV", [](rt::Args a) { return GENLEV(a); }, 2, 13);
}

}  // namespace vab
