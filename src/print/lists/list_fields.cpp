#include "print/lists/list_fields.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gui/controls.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/form/form_layout.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

namespace {

double fontWidth() { return util::callIfExists("DEF_FONTWIDTH").numberOr(8); }
double fontHeight() { return util::callIfExists("DEF_FONTHEIGHT").numberOr(16); }

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}
Value obj(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

gui::Point cellPos(const Value& parent, double row, double column) {
  Value p = util::callIfExists("AXBPPOS", {parent, Value::number(row), Value::number(column)});
  if (!p.isArray()) {
    // Without the form engine: rows counted down from the parent's top edge.
    auto c = controlOf(parent);
    const double h = c ? c->size().height : 0;
    return gui::Point{column * fontWidth(), h - row * fontHeight()};
  }
  return gui::Point{elem(p, 1).numberOr(0), elem(p, 2).numberOr(0)};
}

// A list member of the window (aSle, aStatic, aKodKif), made an array when it is none yet.
Value windowList(const Value& win, std::string_view name) {
  Value list = win.isObject() ? memberOf(win, name) : Value();
  if (!list.isArray() && win.isObject()) {
    list = Value::array();
    setMemberOf(win, name, list);
  }
  return list;
}

void append(const Value& list, const Value& v) {
  if (list.isArray()) list.asArray()->items.push_back(v);
}

Value drawingArea(const Value& win) {
  auto w = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  return w ? obj(w->drawingAreaPtr()) : Value();
}

Value aGetSlot(int n) {
  Value aGet;
  rt::findVar("aGet", aGet);
  return elem(aGet, static_cast<size_t>(n));
}

Value blockOf(std::function<Value()> fn, std::string text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(text)));
}

size_t textLen(const std::string& s) { return rt::utf8Length(s); }

// A read-only value field as the panel makes them: one cell wider than its text.
Value valueField(const Value& parent, double row, double column, const std::string& text, bool numeric,
                 const Value& block) {
  auto parentCtl = controlOf(parent);
  if (!parentCtl) return {};
  const double cells = static_cast<double>(textLen(text)) + 1;
  auto box = gui::makeControl<gui::EntryField>(*parentCtl, cellPos(parent, row, column),
                                               gui::Size{cells * fontWidth(), fontHeight() + 2});
  if (numeric) box->setAlignment(2);
  box->setBufferLength(static_cast<int>(textLen(text)) + 1);
  box->dataLink = block;
  box->setReadOnly(true);
  box->getData();
  return obj(box);
}

Value caption(const Value& parent, double row, double column, const std::string& text) {
  auto parentCtl = controlOf(parent);
  if (!parentCtl) return {};
  auto label = gui::makeControl<gui::Static>(*parentCtl, cellPos(parent, row, column),
                                             gui::Size{static_cast<double>(textLen(text)) * fontWidth(), fontHeight()});
  label->setCaption(text);
  return obj(label);
}

// The last move of each task: its action and the record it started from.
struct LastMove {
  bool recorded = false;
  int action = 0;
  uint32_t recno = 0;
};
std::mutex gMoveMutex;
std::map<int, LastMove> gMoves;
[[maybe_unused]] const int kMovesDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gMoveMutex);
  gMoves.erase(task);
});

std::string deletedMarker() {
  static const char* const t[] = {"TÖRÖLT ADATSOR", "STORNIERTE DATEI", "DELETED RECORD"};
  return "     " + std::string(t[util::languageIndex() - 1]);
}

}  // namespace

Value LFBLOCK(int n) {
  return blockOf([n] { return Value(DATATOSTR(aGetSlot(n))); }, "{||DataToStr(aGet[" + std::to_string(n) + "])}");
}
Value LFKBLOCK1(int n, const Value& picture) {
  return blockOf([n, picture] { return Value(rt::transform(aGetSlot(n), picture.stringOr(""))); },
                 "{||Transform(aGet[nFldPos],xPic_block)}");
}
Value LFKBLOCK2(int n, const Value& block) {
  return blockOf(
      [n, block] {
        Value arg = aGetSlot(n);
        return rt::evalBlock(block, std::span<Value>(&arg, 1));
      },
      "{||Eval(xPic_block,aGet[nFldPos])}");
}
Value LFKBLOCK3(int n) {
  return blockOf([n] { return aGetSlot(n); }, "{||aGet[nFldPos]}");
}

double LISTFIELDS(const Value& aDataBase, const Value& nFrom, const Value& nTo, const Value& nMode,
                  const Value& lNumbered, const Value& aFields, const Value& nOffset, const Value& nRowStep,
                  const Value& nCol, const Value& /*aWin*/, const Value& oWinArg, const Value& aNumbers,
                  const Value& aPages, const Value& aTabs) {
  VAB_PROC("LISTFIELDS");
  Value oWin = oWinArg;
  if (!oWin.isObject())
    if (auto th = gui::currentThread()) oWin = th->getMember("oLastWin");
  const long from = nFrom.isNumeric() ? static_cast<long>(nFrom.asInt()) : 1;
  table::WorkArea* cur = table::workAreas().currentArea();
  const long to = nTo.isNumeric() ? static_cast<long>(nTo.asInt())
                  : aFields.isArray() ? static_cast<long>(aFields.asArray()->size())
                  : cur ? cur->fieldCount() : 0;
  Value fields = aFields;
  if (!fields.isArray()) {
    fields = Value::array();
    for (long i = from; i <= to; ++i) append(fields, Value(static_cast<int>(i)));
  }
  const int mode = static_cast<int>(nMode.numberOr(0));
  const bool numbered = lNumbered.logicalOr(false);
  const long offset = static_cast<long>(nOffset.numberOr(0));
  const double rowStep = nRowStep.isNumeric() ? nRowStep.asNumber() : 1;
  const double col = nCol.isNumeric() ? nCol.asNumber() : 1;
  const Value sles = windowList(oWin, "aSle");
  const bool fresh = !sles.isArray() || sles.asArray()->size() == 0;
  const size_t n = fields.asArray()->size();
  const size_t last = std::min<size_t>(n, to > 0 ? static_cast<size_t>(to) : 0);
  const size_t first = from > 0 ? static_cast<size_t>(from) : 1;

  size_t titleWidth = 0;
  std::vector<std::string> titles(n + 1);
  if (fresh) {
    for (size_t i = first; i <= last; ++i) {
      titles[i] = rt::strtran(util::callIfExists("FEJGEN", {aDataBase, elem(fields, i), Value(2)}).stringOr(""), ";", " ");
      titleWidth = std::max(titleWidth, textLen(titles[i]));
    }
    const bool pages = aPages.isArray() && aPages.asArray()->size() > 0;
    Value parent = pages ? elem(aTabs, 1) : drawingArea(oWin);
    const Value statics = windowList(oWin, "aStatic");
    size_t page = 1, onPage = 0;
    for (size_t i = first; i <= last; ++i) {
      const Value entry = elem(fields, i);
      Value type;
      std::vector<Value> cargs{entry, type};
      const std::string text =
          rt::functionExists("CADATGEN") ? rt::callFunction("CADATGEN", rt::Args(std::span<Value>(cargs))).stringOr("") : "";
      const std::string letter = cargs[1].stringOr("");
      const long number = (aNumbers.isArray() ? static_cast<long>(elem(aNumbers, i).numberOr(0)) : static_cast<long>(i)) + offset;
      std::string prefix;
      if (numbered) prefix = rt::padl(std::to_string(number), number < 100 ? 2 : 3) + ". ";
      const std::string cap = prefix + (titles[i].empty() ? std::string() : rt::padr(titles[i], titleWidth));
      ++onPage;
      const double row = static_cast<double>(pages ? onPage : i - first + 1) * rowStep;
      append(statics, caption(parent, row, col, cap));
      if (entry.isNumeric() && mode > 2) {
        append(sles, valueField(parent, row, col + static_cast<double>(titleWidth) + 1, text, letter == "N",
                                LFBLOCK(static_cast<int>(entry.asInt()))));
      }
      if (pages && page < aPages.asArray()->size()) {
        const Value list = elem(elem(aPages, page), 2);
        const size_t count = list.isArray() ? list.asArray()->size() : static_cast<size_t>(list.numberOr(0));
        if (onPage >= count) {
          ++page;
          onPage = 0;
          parent = elem(aTabs, page);
        }
      }
    }
  } else {
    for (size_t i = first; i <= last; ++i)
      if (elem(fields, i).isNumeric())
        if (auto box = controlOf(elem(sles, i))) box->getData();
  }
  return col + static_cast<double>(titleWidth) + 2 + (numbered ? 3 : 0);
}

Value LSTFLDKIEGC(const Value& oWin, double nRow, double nCol, const std::string& cCaption) {
  Value c = caption(drawingArea(oWin), nRow, nCol, cCaption);
  append(windowList(oWin, "aStatic"), c);
  return c;
}

Value LSTFLDKIEG(const Value& oWin, double nRow, double nCol, const Value& xField, const Value& xPic, const Value& lRight) {
  Value value, block;
  bool numeric = false;
  if (xField.isNumeric()) {
    const int n = static_cast<int>(xField.asInt());
    const Value v = aGetSlot(n);
    numeric = v.isNumeric();
    if (xPic.isString()) {
      value = Value(rt::transform(v, xPic.asString()));
      block = LFKBLOCK1(n, xPic);
    } else if (xPic.isBlock()) {
      Value arg = v;
      value = rt::evalBlock(xPic, std::span<Value>(&arg, 1));
      block = LFKBLOCK2(n, xPic);
    } else {
      value = v;
      block = LFKBLOCK3(n);
    }
  } else {
    // The form's own expression text (never a value typed by the user).
    rt::PrivateScope scope;
    scope.declare("cMakro", xPic);
    block = rt::macroEval(xPic.stringOr(""));
    value = rt::evalBlock(block);
    numeric = !rt::isEmpty(lRight);
  }
  Value f = valueField(drawingArea(oWin), nRow, nCol, DATATOSTR(value), numeric, block);
  append(windowList(oWin, "aSle"), f);
  return f;
}

Value LKODKIF(const Value& aDataBase, int nFldPos) {
  return util::callIfExists("KODKIF", {aDataBase, aGetSlot(nFldPos), Value(2), Value(false)});
}

Value LSTFLDKIEGK(const Value& oWin, double nRow, double nCol, int nFldPos, const Value& aDataBase) {
  const std::string text = DATATOSTR(LKODKIF(aDataBase, nFldPos));
  Value c = caption(drawingArea(oWin), nRow, nCol, text);
  if (auto ctl = controlOf(c))
    ctl->cargo = blockOf([aDataBase, nFldPos] { return LKODKIF(aDataBase, nFldPos); }, "{||LKodKif(aDataBase,nFldPos)}");
  append(windowList(oWin, "aKodKif"), c);
  return c;
}

void LGETUPDATE(const Value& aFields, const Value& oWin) {
  VAB_PROC("LGETUPDATE");
  Value aGet;
  rt::findVar("aGet", aGet);
  table::WorkArea* cur = table::workAreas().currentArea();
  if (aFields.isArray())
    for (const Value& f : aFields.asArray()->items) {
      if (f.isNumeric()) {
        const int n = static_cast<int>(f.asInt());
        if (cur && aGet.isArray() && n >= 1 && n <= cur->fieldCount() && static_cast<size_t>(n) <= aGet.asArray()->size())
          aGet.asArray()->items[static_cast<size_t>(n - 1)] = cur->fieldGet(n);
      } else if (f.isBlock()) {
        rt::evalBlock(f);
      }
    }
  const Value sles = oWin.isObject() ? memberOf(oWin, "aSle") : Value();
  if (sles.isArray())
    for (const Value& s : sles.asArray()->items)
      if (auto c = controlOf(s)) c->getData();
  const Value labels = oWin.isObject() ? memberOf(oWin, "aKodKif") : Value();
  if (labels.isArray())
    for (const Value& l : labels.asArray()->items)
      if (auto c = controlOf(l))
        if (c->cargo.isBlock()) c->setCaption(DATATOSTR(rt::evalBlock(c->cargo)));
}

void TITLEELL(const Value& oWin) {
  auto w = oWin.isObject() ? std::dynamic_pointer_cast<gui::Window>(oWin.asObject()) : nullptr;
  if (!w) return;
  const std::string marker = deletedMarker();
  std::string title = w->title();
  table::WorkArea* cur = table::workAreas().currentArea();
  const bool deleted = cur && !cur->eof() && cur->deleted();
  const bool shown = title.find(marker) != std::string::npos;
  if (deleted && !shown) w->setTitle(title + marker);
  else if (!deleted && shown) w->setTitle(rt::strtran(title, marker, ""));
}

void LST_MOVE(int nAction, const Value& oBrowse, const Value& aFields, const Value& oWin, const Value& nWheelEvent,
              const Value& aWheelParam) {
  VAB_PROC("LST_MOVE");
  if (!oBrowse.isObject() || !rt::upperName(oBrowse.asObject()->className()).starts_with("XBPBROWS")) return;
  table::WorkAreas& was = table::workAreas();
  const Value cargo = oBrowse.asObject()->getMember("cargo");
  const int home = was.current();
  const int browseArea = cargo.isArray() ? static_cast<int>(elem(cargo, 1).numberOr(home)) : home;
  const bool other = browseArea != home;
  auto recnoOf = [&was](int area) -> uint32_t {
    table::WorkArea* a = was.area(area);
    return a ? a->recNo() : 0;
  };
  {
    const uint32_t now = recnoOf(browseArea);
    std::lock_guard lock(gMoveMutex);
    LastMove& last = gMoves[rt::currentTask().id()];
    const bool repeat = last.recorded && last.action == nAction && last.recno == now;
    last = {true, nAction, now};
    if (repeat) return;
  }
  if (other) was.select(browseArea);
  table::WorkArea* a = was.currentArea();
  const uint32_t before = a ? a->recNo() : 0;
  int oldOrder = -1;
  if (!other && a && cargo.isArray() && elem(cargo, 2).isNumeric() && elem(cargo, 2).asInt() != a->order()) {
    oldOrder = a->order();
    a->setOrder(static_cast<int>(elem(cargo, 2).asInt()));
  }
  rt::Object& b = *oBrowse.asObject();
  auto browseStep = [&b](const char* m) { b.callMethod(m, rt::Args{}); };
  if (!rt::isEmpty(nWheelEvent)) {
    const bool down = elem(aWheelParam, 2).numberOr(0) < 0;
    for (int i = 0; i < 10; ++i) browseStep(down ? "Down" : "Up");
  } else {
    static const char* const methods[] = {"Up", "Down", "PageUp", "PageDown", "GoTop", "GoBottom"};
    if (nAction >= 1 && nAction <= 6) browseStep(methods[nAction - 1]);
  }
  browseStep("RefreshAll");
  const uint32_t after = a ? a->recNo() : 0;
  was.select(home);
  if (oldOrder >= 0 && a) a->setOrder(oldOrder);
  if (after != before) {
    LGETUPDATE(aFields, oWin);
    TITLEELL(oWin);
  }
}

namespace list_fields_detail {
void resetMoves() {
  std::lock_guard lock(gMoveMutex);
  gMoves.clear();
}
}  // namespace list_fields_detail

VAB_REGISTER(print_lists_list_fields) {
  using rt::Args;
  rt::registerFunction("LISTFIELDS", [](Args a) {
    return Value::number(LISTFIELDS(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14]));
  }, 0, 14);
  rt::registerFunction("LFBLOCK", [](Args a) { return LFBLOCK(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("LSTFLDKIEGC", [](Args a) {
    return LSTFLDKIEGC(a[1], a[2].numberOr(0), a[3].numberOr(0), a[4].stringOr(""));
  }, 4, 4);
  rt::registerFunction("LSTFLDKIEG", [](Args a) {
    return LSTFLDKIEG(a[1], a[2].numberOr(0), a[3].numberOr(0), a[4], a[5], a[6]);
  }, 4, 6);
  rt::registerFunction("LFKBLOCK1", [](Args a) { return LFKBLOCK1(static_cast<int>(a[1].numberOr(0)), a[2]); }, 2, 2);
  rt::registerFunction("LFKBLOCK2", [](Args a) { return LFKBLOCK2(static_cast<int>(a[1].numberOr(0)), a[2]); }, 2, 2);
  rt::registerFunction("LFKBLOCK3", [](Args a) { return LFKBLOCK3(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("LSTFLDKIEGK", [](Args a) {
    return LSTFLDKIEGK(a[1], a[2].numberOr(0), a[3].numberOr(0), static_cast<int>(a[4].numberOr(0)), a[5]);
  }, 5, 5);
  rt::registerFunction("LKODKIF", [](Args a) { return LKODKIF(a[1], static_cast<int>(a[2].numberOr(0))); }, 2, 2);
  rt::registerFunction("LST_MOVE", [](Args a) {
    LST_MOVE(static_cast<int>(a[1].numberOr(0)), a[2], a[3], a[4], a[5], a[6]);
    return Value();
  }, 2, 6);
  rt::registerFunction("LGETUPDATE", [](Args a) {
    LGETUPDATE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("TITLEELL", [](Args a) {
    TITLEELL(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab
