#include "ui/form/form_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/pspace.h"
#include "platform/gui/window.h"
#include "platform/rt/call.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/form/form_values.h"
#include "util/value_text.h"

namespace vab {

using rt::Value;

Value memberOf(const Value& obj, std::string_view name) {
  return obj.isObject() ? obj.asObject()->getMember(name) : Value();
}
void setMemberOf(const Value& obj, std::string_view name, const Value& v) {
  if (obj.isObject()) obj.asObject()->setMember(name, v);
}

namespace {

using rt::call;
double fontWidth() { return call("DEF_FONTWIDTH").numberOr(8); }
double fontHeight() { return call("DEF_FONTHEIGHT").numberOr(16); }

size_t len(const std::string& s) { return rt::utf8Length(s); }

int valInt(std::string_view s) { return static_cast<int>(std::lround(std::strtod(std::string(s).c_str(), nullptr))); }

std::shared_ptr<gui::Control> controlOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
}
std::shared_ptr<gui::Window> windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.asObject()) : nullptr;
}
Value obj(const std::shared_ptr<gui::Control>& c) { return c ? Value(rt::ObjectPtr(c)) : Value(); }

gui::Point cellPos(const Value& parent, double row, double column) {
  Value p = call("AXBPPOS", {parent, Value::number(row), Value::number(column)});
  return gui::Point{elem(p, 1).numberOr(0), elem(p, 2).numberOr(0)};
}

// The column stretch of explicit columns: wider cells for a larger edit font on newer systems.
double columnStretch() {
  if (!call("LUJWINDOWS").logicalOr(false)) return 1;
  std::string font = call("ZTDEFAULTFONT").stringOr("");
  return std::strtod(font.c_str(), nullptr) > 8 ? 1.2 : 1;
}

// The value of field i's slot in `values`.
Value slotValue(const Value& values, const Value& fieldSpec) {
  return elem(values, static_cast<size_t>(fieldRefOf(fieldSpec).slot));
}

Value memvarAGet() {
  Value v;
  rt::findVar("aGet", v);
  return v;
}

}  // namespace

// ---- placement ------------------------------------------------------------------------------------

Placement placeFields(const std::vector<std::string>& labels, const Value& aPos, const Value& aVonal,
                      bool separateGroups, double stretch) {
  struct Group {
    int row, column, width;
  };
  std::vector<Group> groups{{0, 1, 0}};
  Placement out;
  out.fields.resize(labels.size());
  int hiddenCountdown = -1;
  std::optional<int> lastGroupRow;
  size_t prevGroup = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    FieldPlace& f = out.fields[i];
    Value item = elem(aPos, i + 1);
    int b = groups[0].row;
    bool bFlag = false;
    size_t g = 0;
    if (item.isArray() && item.asArray()->size() >= 2) {
      int r = static_cast<int>(elem(item, 1).numberOr(0));
      double c = std::fabs(elem(item, 2).numberOr(0));
      setElem(item, 2, Value::number(c));
      bool third = item.asArray()->size() >= 3;
      if (lastGroupRow && b + r - 1 == *lastGroupRow && !third && !separateGroups) {
        g = prevGroup;
      } else {
        groups.push_back({b + r - 1, static_cast<int>(std::lround(1 + c * stretch)), 0});
        g = groups.size() - 1;
      }
    } else if (item.isNumeric()) {
      hiddenCountdown = static_cast<int>(item.asInt());
      groups.push_back({b - 1, 2, 0});
      g = groups.size() - 1;
    } else if (item.isString()) {
      groups.push_back({b, valInt(item.asString()), 0});
      g = groups.size() - 1;
      groups[0].row += 1;
      bFlag = !item.asString().empty() && item.asString().back() == 'B';
    }
    if (hiddenCountdown >= 0) {
      f.hidden = true;
      --hiddenCountdown;
    }
    groups[g].width = std::max(groups[g].width, static_cast<int>(len(labels[i])));
    groups[g].row += 1;
    f.row = groups[g].row;
    f.column = groups[g].column;
    if (bFlag) f.labelShift = f.column - 1;
    f.group = static_cast<int>(g) + 1;
    if (g != 0) lastGroupRow = groups[g].row;
    prevGroup = g;
  }
  // A separator line keeps a row of its own: every field at or below it moves down one row.
  if (aVonal.isArray()) {
    for (FieldPlace& f : out.fields) {
      for (const Value& line : aVonal.asArray()->items) {
        int lineRow = static_cast<int>((line.isNumeric() ? line : elem(line, 1)).numberOr(0));
        if (f.row >= lineRow) f.row += 1;
      }
    }
  }
  for (const Group& g : groups) out.groupWidth.push_back(g.width);
  return out;
}

// ---- small helpers ------------------------------------------------------------------------------

rt::BlockPtr LGBLOCK(const std::string& type, int index, const std::string& picture) {
  bool numeric = type == "N" && !picture.empty();
  return rt::CodeBlock::fromFunction([numeric, index, picture](rt::Args) {
    Value v = elem(memvarAGet(), static_cast<size_t>(index));
    return Value(numeric ? rt::transform(v, picture) : DATATOSTR(v));
  });
}

rt::BlockPtr SLEBLOCK(const std::string& text) {
  return rt::CodeBlock::fromFunction([text](rt::Args) { return Value(text); });
}

Value RGET(int n) { return elem(memvarAGet(), static_cast<size_t>(n)); }

int GTXTMERET(const std::string& fontCompoundName, const std::string& text) {
  gui::PresSpace ps;
  if (!fontCompoundName.empty()) ps.setFont(fontCompoundName);
  gui::PresSpace::TextBox box = ps.textBox(text);
  return static_cast<int>(std::lround(box.corners[2].x - box.corners[0].x + 1));
}

// ---- LISTGETS -------------------------------------------------------------------------------------

Value LISTGETS(const Value& state, bool create, Value* maxRight, const Value& tabs, const Value& pages,
               const Value& factor) {
  VAB_PROC("LISTGETS");
  Value fields = memberOf(state, "aField");
  int nJel = static_cast<int>(memberOf(state, "nJel").numberOr(0));
  Value win = memberOf(state, "oWin");
  size_t n = fields.isArray() ? fields.asArray()->size() : 0;

  if (!create) {
    Value rowCol = memberOf(state, "aGetRowCol");
    if (nJel >= 3) {
      Value sle = memberOf(win, "aSle");
      for (size_t i = 1; i <= n; ++i) {
        Value explain = elem(elem(fields, i), 5);
        if (explain.isBlock()) rt::evalBlock(explain);
        if (auto box = controlOf(elem(sle, i))) box->getData();
      }
    }
    return rowCol;
  }

  // Labels: the field's title in its table's descriptor.
  auto& wa = table::workAreas();
  const int home = wa.current();
  Value desc = memberOf(state, "aDataBase");
  std::vector<std::string> labels;
  for (size_t i = 1; i <= n; ++i) {
    Value ref = elem(elem(fields, i), 1);
    Value table = desc, field = ref;
    if (ref.isArray() && ref.asArray()->size() < 4) {
      table = elem(ref, 1);
      std::string alias = elem(elem(table, 1), 1).stringOr("");
      if (wa.areaOf(alias) > 0) wa.select(alias);
      field = elem(ref, 3);
    }
    std::string label = call("FEJGEN", {table, field, Value(2)}).stringOr("");
    wa.select(home);
    if (nJel < 3) label = call("TO_852", {Value(std::string(rt::alltrim(label)))}).stringOr("");
    labels.push_back(rt::strtran(label, ";", " "));
  }

  Value lgm;
  Placement place = placeFields(labels, memberOf(state, "aPos"), memberOf(state, "aVonal"),
                                rt::findVar("L_G_M", lgm), columnStretch());
  Value hidden = Value::array();
  for (const FieldPlace& f : place.fields) hidden.asArray()->items.push_back(f.hidden ? Value(true) : Value());
  setMemberOf(state, "aHideGet", hidden);

  auto window = windowOf(win);
  Value parent = window ? obj(window->drawingAreaPtr()) : Value();
  bool withPages = tabs.isArray() && tabs.asArray()->size() > 0;
  size_t page = 1, onPage = 0;
  if (withPages) parent = elem(pages, 1);
  int rowOffset = 0;
  int firstColumn = place.fields.empty() ? 0 : place.fields[0].column;
  const double fw = fontWidth(), fh = fontHeight();
  Value statics = Value::array(), sles = Value::array();
  Value values = memvarAGet();
  Value result = Value::array();

  for (size_t i = 0; i < n; ++i) {
    const FieldPlace& f = place.fields[i];
    Value spec = elem(fields, i + 1);
    std::string picture = elem(spec, 4).stringOr("");
    std::string text;
    Value v = slotValue(values, spec);
    if (nJel >= 3) text = v.isNumeric() && !picture.empty() ? rt::transform(v, picture) : DATATOSTR(v);
    int width = place.groupWidth[static_cast<size_t>(f.group - 1)];
    std::string caption = labels[i].empty() ? std::string() : rt::padr(labels[i], static_cast<size_t>(width));
    int labelColumn = f.column - (f.labelShift >= 0 ? f.labelShift : 0);

    auto parentCtl = controlOf(parent);
    if (parentCtl) {
      auto label = gui::makeControl<gui::Static>(*parentCtl, cellPos(parent, f.row - rowOffset, labelColumn),
                                                 gui::Size{static_cast<double>(len(caption)) * fw, fh});
      label->setCaption(caption);
      statics.asArray()->items.push_back(obj(label));

      if (nJel >= 3) {
        double column = f.column + static_cast<double>(len(caption));
        if (!factor.isNil() && f.column == firstColumn) column = std::round(column * factor.numberOr(1));
        double cells = static_cast<double>(len(text)) + 1;
        size_t at = picture.find("@S");
        bool scrolling = !picture.empty() && at != std::string::npos;
        if (scrolling) cells = valInt(picture.substr(at + 2)) + 1;
        gui::Point pos = cellPos(parent, f.row - rowOffset, column);
        auto box = gui::makeControl<gui::EntryField>(*parentCtl, pos, gui::Size{cells * fw, fh + 2});
        if (v.isNumeric()) box->setAlignment(2);
        box->setBufferLength(static_cast<int>(len(text)) + 1);
        box->dataLink = Value(LGBLOCK(std::string(1, rt::typeLetter(v.type())), fieldRefOf(spec).slot, picture));
        box->setReadOnly(true);
        box->getData();
        if (scrolling) box->setEventBlock(gui::ev::LbDblClick, Value(DISPADATBLK(caption, nJel)));
        sles.asArray()->items.push_back(obj(box));
        if (maxRight && maxRight->isNumeric())
          *maxRight = Value::number(std::max(maxRight->asNumber(), pos.x + cells * fw));
      }
    }

    Value entry = Value::array({Value(f.row), Value(f.column + width)});
    if (f.labelShift >= 0) entry.asArray()->items.push_back(Value(f.labelShift));
    result.asArray()->items.push_back(entry);

    if (withPages) {
      ++onPage;
      Value plan = elem(elem(tabs, page), 2);
      size_t count = plan.isArray() ? plan.asArray()->size() : static_cast<size_t>(plan.numberOr(0));
      if (onPage == count && page < tabs.asArray()->size()) {
        ++page;
        parent = elem(pages, page);
        rowOffset = f.row;
        onPage = 0;
      }
    }
  }
  setMemberOf(win, "aStatic", statics);
  setMemberOf(win, "aSle", sles);
  return result;
}

// ---- code explanations ---------------------------------------------------------------------------

void GKODKIF(const Value& state, int i, Value* hook, const Value& valuesArg, const Value& page,
             const Value& rowOffset, const Value& factor, const Value& mode) {
  VAB_PROC("GKODKIF");
  Value spec = elem(memberOf(state, "aField"), static_cast<size_t>(i));
  Value rowCol = memberOf(state, "aGetRowCol");
  Value position = elem(rowCol, static_cast<size_t>(i));
  Value values = valuesArg.isArray() && valuesArg.asArray()->size() > 0 ? valuesArg : memvarAGet();
  Value explain = elem(spec, 5);
  Value hookBlock;
  bool tookHook = false;
  if (explain.isArray()) {
    Value value = slotValue(values, spec);
    int nJel = static_cast<int>(memberOf(state, "nJel").numberOr(0));
    if (nJel > 2 || !call("EMPTY", {value}).logicalOr(true)) {
      std::string full, text;
      double offset = 0;
      Value src = elem(explain, 1);
      Value szotar;
      if (src.isArray()) {
        // A look-up in the form's own table leaves its order and record as they were.
        table::WorkArea* cur = table::workAreas().currentArea();
        std::string alias = elem(elem(src, 1), 1).stringOr("");
        bool own = cur && rt::upperName(rt::alltrim(alias)) == cur->alias();
        int order = own ? cur->order() : 0;
        uint32_t rec = own ? cur->recNo() : 0;
        full = rt::strtran(call("KODKIF", {src, value, elem(explain, 2)}).stringOr(""), "Hibás kód !",
                           std::string(11, ' '));
        text = DATATOSTR(call("KODKIF", {src, value, elem(explain, 2), Value(false)}));
        if (own) {
          table::WorkArea* now = table::workAreas().currentArea();
          if (now) {
            if (now->order() != order) now->setOrder(order);
            now->goTo(rec);
          }
        }
      } else if (src.isString() && rt::findVar("szotar", szotar)) {
        text = call("KODKIFSZ", {src, value}).stringOr("");
        full = DATATOSTR(value) + " " + text;
      } else {
        text = DATATOSTR(rt::evalBlock(elem(explain, 2)));
        full = "X " + text;
        offset = src.numberOr(0);
      }
      Value row = elem(position, 1), column = elem(position, 2);
      Value win = memberOf(state, "oWin");
      Value labels = memberOf(win, "aKodKif");
      Value existing;
      if (labels.isArray())
        for (const Value& e : labels.asArray()->items)
          if (rt::valuesEqual(elem(e, 2), row, true) && rt::valuesEqual(elem(e, 3), column, true)) {
            existing = elem(e, 1);
            break;
          }
      Value widthSpec = elem(explain, 4);
      if (!existing.isNil()) {
        size_t width = call("EMPTY", {widthSpec}).logicalOr(true) ? len(text)
                                                                  : static_cast<size_t>(widthSpec.numberOr(0));
        std::string caption = call("TO_852", {Value(rt::padr(text, width))}).stringOr("");
        if (auto c = controlOf(existing)) c->setCaption(caption);
      } else {
        Value extra = elem(explain, 5);
        if (!call("EMPTY", {extra}).logicalOr(true)) offset += extra.numberOr(0);
        Value widthText = elem(spec, 10);
        if (mode.isNumeric() && mode.asNumber() < 3 && widthText.isString()) {
          int64_t pad = static_cast<int64_t>(len(widthText.asString())) -
                        (static_cast<int64_t>(len(full)) - static_cast<int64_t>(len(text))) + 1;
          full += rt::space(pad);
        }
        Value label = call("WKODKIFGEN", {row, column, Value(full), Value(text), Value::number(offset), widthSpec,
                                          page, rowOffset, factor});
        if (position.isArray()) position.asArray()->items.push_back(label);
      }
      hookBlock = elem(explain, 3);
      tookHook = true;
    }
  } else {
    hookBlock = explain;
    tookHook = true;
  }
  if (tookHook && hookBlock.isBlock()) {
    Value r = rt::evalBlock(hookBlock);
    if (hook && call("EMPTY", {*hook}).logicalOr(true)) *hook = r;
  }
}

// ---- full-value window ---------------------------------------------------------------------------

std::vector<std::string> fullValueLines(const std::string& textArg) {
  std::vector<std::string> lines;
  if (len(std::string(rt::rtrim(rt::alltrim(textArg)))) > 75) {
    std::string rest = std::string(rt::alltrim(textArg));
    while (len(std::string(rt::alltrim(rest))) > 75) {
      std::vector<Value> argv{Value(std::string(rt::alltrim(rest))), Value(), Value(75)};
      rt::callFunction("DARABOL", rt::Args(std::span<Value>(argv)));
      lines.push_back(rt::padr(argv[0].stringOr(""), 80));
      rest = argv[1].stringOr("");
    }
    lines.push_back(rt::padr(rt::alltrim(rest), 80));
  } else {
    lines.push_back(rt::padr(textArg, 80));
  }
  while (lines.size() < 3) lines.push_back(std::string(80, ' '));
  return lines;
}

void DISPADAT(const Value& control, const std::string& title, int nJel) {
  VAB_PROC("DISPADAT");
  auto ctl = controlOf(control);
  if (!ctl) return;
  ctl->getData();
  std::string text = ctl->value().stringOr("");
  size_t nLen = len(text);
  std::vector<std::string> lines = fullValueLines(text);
  const bool editable = nJel < 3;
  Value spec = Value::array({Value(5), Value(0), Value(11), Value(82), Value(), Value(true), Value(3), Value(1)});
  spec.asArray()->at(3) = Value(static_cast<int>(5 + lines.size() + 3 + (editable ? 2 : 0)));
  Value keyHelp = call("WMG", {Value(editable ? "KJ" : "K")});
  Value win = call("ABLAKNYIT", {spec, Value(title), keyHelp, Value(), Value(editable ? 4 : 3)});
  auto window = windowOf(win);
  if (!window) return;
  Value area = obj(window->drawingAreaPtr());
  const double fw = fontWidth(), fh = fontHeight();

  if (editable) {
    Value savedList = call("AGETLIST");
    Value savedActive = call("OGETACTIVE");
    rt::PrivateScope scope;
    Value savedGetList;
    bool hadGetList = rt::findVar("GetList", savedGetList);
    // The lines as the PRIVATE aAdat (the array is shared; the reference to the slot is not kept,
    // as a further declaration may move it).
    Value aAdat = scope.declare("aAdat", Value::array());
    for (const std::string& l : lines) aAdat.asArray()->items.push_back(Value(l));
    scope.declare("cInd");
    Value entries = Value::array();
    if (hadGetList) rt::assignVar("GetList", Value::array());
    for (size_t i = 1; i <= lines.size(); ++i) {
      rt::assignVar("cInd", Value(LTRIMSTR(Value(static_cast<int>(i)))));
      Value lines = aAdat;
      auto link = rt::CodeBlock::fromFunction([lines, i](rt::Args a) {
        if (a.count() >= 1 && !a[1].isNil()) lines.asArray()->at(static_cast<int64_t>(i)) = a[1];
        return lines.asArray()->at(static_cast<int64_t>(i));
      });
      entries.asArray()->items.push_back(call("GETGEN", {area, win, spec, Value(static_cast<int>(i)), Value(1), Value(),
                                                         Value(), Value(link), Value("aAdat"), Value(),
                                                         Value(static_cast<int>(i))}));
    }
    call("SETAGETLIST", {entries});
    call("SETOGETACTIVE", {elem(entries, 1)});
    int key = 0;
    do {
      key = static_cast<int>(call("READMODALR", {entries, Value(), Value::number(fw)}).numberOr(27));
    } while (key != 27 && key != 3);
    call("ABLAKZAR");
    call("SETAGETLIST", {savedList});
    call("SETOGETACTIVE", {savedActive});
    if (hadGetList) rt::assignVar("GetList", savedGetList);
    if (key == 3) {
      std::string joined = std::string(rt::rtrim(elem(aAdat, 1).stringOr("")));
      for (size_t i = 2; i <= aAdat.asArray()->size(); ++i)
        joined += " " + std::string(rt::rtrim(elem(aAdat, i).stringOr("")));
      ctl->setValue(Value(rt::padr(joined, nLen)));
      ctl->setData();
    }
    return;
  }

  auto areaCtl = controlOf(area);
  for (size_t i = 1; i <= lines.size(); ++i) {
    auto box = gui::makeControl<gui::EntryField>(*areaCtl, cellPos(area, static_cast<double>(i), 1),
                                                 gui::Size{81 * fw, fh + 2});
    box->dataLink = Value(SLEBLOCK(lines[i - 1]));
    box->setReadOnly(true);
    box->getData();
  }
  call("PBGENR", {Value(11), Value(gui::ev::Close), Value(), win, Value::number(fw), Value(false)});
  window->show();
  for (;;) {
    gui::Event e = gui::nextEvent();
    int key = 0;
    if (e.code == gui::ev::Keyboard) key = static_cast<int>(e.mp1.numberOr(0));
    else if (e.code == gui::ev::Close || e.code == 27 || e.code == 65570) key = 27;
    else if (e.target) e.target->handleEvent(e.code, e.mp1, e.mp2);
    if (key == 27 || key == 65570) break;
  }
  call("ABLAKZAR");
}

rt::BlockPtr DISPADATBLK(const std::string& title, int nJel) {
  return rt::CodeBlock::fromFunction([title, nJel](rt::Args a) {
    DISPADAT(a[3], title, nJel);
    return Value();
  });
}

// ---- registration -------------------------------------------------------------------------------

VAB_REGISTER(form_layout) {
  using rt::Args;
  rt::registerFunction("LISTGETS", [](Args a) {
    Value dummy;
    Value* maxRight = a.count() >= 3 ? &a.ref(3) : &dummy;
    return LISTGETS(a[1], a[2].logicalOr(false), maxRight, a[4], a[5], a[6]);
  }, 2, 6);
  rt::registerFunction("LGBLOCK", [](Args a) {
    return Value(LGBLOCK(a[1].stringOr(""), static_cast<int>(a[3].numberOr(0)), a[4].stringOr("")));
  }, 3, 4);
  rt::registerFunction("SLEBLOCK", [](Args a) { return Value(SLEBLOCK(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("RGET", [](Args a) { return RGET(static_cast<int>(a[1].numberOr(0))); }, 1, 1);
  rt::registerFunction("GKODKIF", [](Args a) {
    Value dummy;
    Value* hook = a.count() >= 3 ? &a.ref(3) : &dummy;
    GKODKIF(a[1], static_cast<int>(a[2].numberOr(0)), hook, a[4], a[5], a[6], a[7], a[8]);
    return Value();
  }, 2, 8);
  rt::registerFunction("DISPADAT", [](Args a) {
    DISPADAT(a[1], a[2].stringOr(""), static_cast<int>(a[3].numberOr(0)));
    return Value();
  }, 1, 3);
  rt::registerFunction("DISPADATBLK", [](Args a) {
    return Value(DISPADATBLK(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0))));
  }, 1, 2);
}

}  // namespace vab
