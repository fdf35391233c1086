#include "ui/lookup/picker_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/barlayout.h"
#include "ui/browse/buttons.h"
#include "ui/browse/columns.h"
#include "ui/browse/sizing.h"
#include "ui/form/form_keys.h"
#include "ui/lookup/index_key.h"
#include "ui/form/form_values.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/environment.h"
#include "util/value_text.h"

namespace vab::lookup {

using common::current;
using rt::Args;
using rt::Value;

namespace {

// Field i of the field list (field i of the table without a list).
int listedField(const Value& aFldSpec, int i) {
  return aFldSpec.isArray() ? static_cast<int>(elem(aFldSpec, static_cast<size_t>(i)).numberOr(0)) : i;
}

std::string trimmedField(table::WorkArea& w, int field) {
  return std::string(rt::rtrim(w.fieldGet(field).stringOr("")));
}

// The width of field `field` of the current table, 0 without it.
int fieldWidth(table::WorkArea& w, int field) {
  const auto st = w.structure();
  return field >= 1 && static_cast<size_t>(field) <= st.size() ? st[static_cast<size_t>(field - 1)].len : 0;
}

double numberOf(const Value& v) { return v.isNumeric() ? v.asNumber() : rt::val(v.stringOr("")).value; }

Value postingBlock(std::function<void()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) {
    fn();
    return Value();
  }));
}

}  // namespace

int fieldsRead(const Value& aFldSpec, bool* retLast) {
  if (retLast) *retLast = false;
  if (!aFldSpec.isArray()) {
    table::WorkArea* w = current();
    return w ? w->fieldCount() : 0;
  }
  const auto& items = aFldSpec.asArray()->items;
  int n = static_cast<int>(items.size());
  if (!items.empty() && items.back().isLogical()) {
    if (retLast) *retLast = items.back().asLogical();
    --n;
  }
  return n;
}

std::string JELOLES(bool marked) { return rt::padc(marked ? "X" : "", 3); }

Value ARRGEN(const Value& aFldSpec, int nTo) {
  table::WorkArea* w = current();
  std::vector<Value> row;
  for (int i = 1; i <= nTo; ++i) row.push_back(w ? w->fieldGet(listedField(aFldSpec, i)) : Value());
  return Value::array(std::move(row));
}

Value MENUARRGEN(bool rightCol, int captionField) {
  table::WorkArea& w = *current();
  bool marked = false;
  std::string mark = " =>";
  if (!rt::isEmpty(w.fieldGet(3))) {
    Value pos;
    rt::findVar("nFelhJelPos", pos);
    const std::string marks = w.fieldGet(4).stringOr("");
    const std::string at(rt::substr(marks, static_cast<int64_t>(pos.numberOr(1)), 1));
    marked = !at.empty() && at != " ";
    mark = JELOLES(marked);
  }
  std::vector<Value> row{Value(TO_852(w.fieldGet(captionField).stringOr(""))), Value(mark)};
  if (rightCol) row.push_back(w.fieldGet(5));
  row.emplace_back(marked);
  return Value::array(std::move(row));
}

Value KODFELTOLT(const std::string& parentArg, const Value& aFldSpec, int nTo, bool menu, bool rightCol) {
  table::WorkArea& w = *current();
  const std::string parent(rt::rtrim(parentArg));
  std::vector<Value> rows;
  if (!parent.empty() && menu) {
    std::vector<Value> seged;
    int running = 0;
    const int captionField = listedField(aFldSpec, 2);
    while (!w.eof() && trimmedField(w, 1) == parent) {
      if (!w.fieldGet(2).stringOr("").starts_with("*")) {
        rows.push_back(MENUARRGEN(rightCol, captionField > 0 ? captionField : 2));
        const bool submenu = rt::isEmpty(w.fieldGet(3));
        seged.push_back(Value::array({Value(parent + std::to_string(++running)),
                                      Value(submenu ? 0 : static_cast<int64_t>(w.recNo()))}));
      }
      w.skip(1);
    }
    rt::assignVar("aSeged", Value::array(std::move(seged)));
  } else if (!parent.empty()) {
    const size_t len = rt::utf8Length(parent);
    const int codeField = listedField(aFldSpec, 1);
    while (!w.eof() && std::string(rt::left(w.fieldGet(codeField).stringOr(""), len)) == parent) {
      rows.push_back(ARRGEN(aFldSpec, nTo));
      w.skip(1);
    }
  } else {
    // The top level: the shortest codes from here on. A pass that reaches the end of the table
    // leaves nothing for longer lengths, so the search stops there.
    const int codeField = listedField(aFldSpec, 1);
    const size_t widest = static_cast<size_t>(std::max(1, fieldWidth(w, codeField)));
    for (size_t want = 1; rows.empty() && want <= widest; ++want) {
      if (want == 1) {
        while (!w.eof() && rt::utf8Length(trimmedField(w, codeField)) == 1) {
          rows.push_back(ARRGEN(aFldSpec, nTo));
          w.skip(1);
        }
      } else {
        if (w.eof()) break;
        for (; !w.eof(); w.skip(1))
          if (rt::utf8Length(trimmedField(w, codeField)) == want) rows.push_back(ARRGEN(aFldSpec, nTo));
      }
    }
  }
  w.skip(-1);
  return Value::array(std::move(rows));
}

bool BOMLIK(const std::string& codeArg, const Value& aFldSpec) {
  table::WorkArea& w = *current();
  const int codeField = std::max(1, listedField(aFldSpec, 1));
  std::string code(rt::rtrim(codeArg));
  for (double divisor = 10; divisor <= 1000 && !w.eof(); divisor *= 10) {
    code += "0";
    // The trial code goes into the key as a value: whatever it holds, it is only sought.
    if (w.seek(INDEXCONV(Value(code)))) return true;
    if (w.eof()) break;
    const double reached = std::trunc(numberOf(w.fieldGet(codeField)) / divisor);
    if (reached == std::trunc(rt::val(code).value / divisor)) return true;
  }
  return false;
}

Value ABLOCK(const std::string& arrayName, int col) {
  const std::string element = arrayName + "[" + std::to_string(col) + "]";
  return Value(rt::macroBlock("{ |p| IF(PCOUNT()==0, " + element + "," + element + ":=p) }"));
}

Value COLCOLOR(const Value& colorBlock) {
  return Value(rt::CodeBlock::fromFunction([colorBlock](Args) { return browse::BR_SZINCONV(colorBlock); }));
}

bool KODKERESGEN(LevelBuild& b) {
  table::WorkArea* wp = current();
  if (!wp) return false;
  table::WorkArea& w = *wp;
  const bool menu = b.cParent.starts_with("MENU");
  bool retLast = false;
  const int nTo = fieldsRead(b.aFldSpec, &retLast);
  rt::assignVar("nTo", Value(nTo));
  std::string parent = b.cParent;
  if (!parent.empty()) {
    if (menu) {
      retLast = true;
      // Menu ids are sought whole: "MENU1" must not stop on the rows of "MENU10".
      w.seek(Value(rt::padr(parent, static_cast<size_t>(std::max(fieldWidth(w, 1), 1)))), false);
      if (parent == "MENU") w.skip(1);  // the header record, not a menu item
    } else if (!BOMLIK(parent, b.aFldSpec)) {
      return false;
    }
  }
  // The start code places the top level only: a deeper level lists the chosen code's rows.
  if (!b.cStart.empty() && b.cParent.empty() && w.orderCount() >= 2) {
    const int saved = w.order();
    w.setOrder(2);
    if (w.seek(Value(b.cStart), true) && trimmedField(w, 1) == b.cStart) {
      w.skip(1);
      parent = b.cStart;
    }
    w.setOrder(saved);
  }
  if (b.lRetLast) *b.lRetLast = retLast;
  const Value rows = KODFELTOLT(parent, b.aFldSpec, nTo, menu, b.lRightCol);
  rt::assignVar("aArray", rows);
  const size_t count = rows.asArray()->size();

  if (b.aWin.isArray() && b.aWin.asArray()->size() >= 3) {
    rt::Array& win = *b.aWin.asArray();
    const double top = win.at(1).numberOr(0), bottom = win.at(3).numberOr(0);
    if (static_cast<double>(count) < bottom - top - 1)
      win.at(3) = Value::number(top + std::max(static_cast<double>(count), 8.0) + 6, 0);
  }
  if (rt::isEmpty(*b.oWin)) {
    Value title = b.xTitle.isArray() ? elem(b.xTitle, 1) : b.xTitle;
    *b.oWin = util::callIfExists("ABLAKNYIT", {b.aWin, title, Value(), Value(), Value(5)});
  }
  auto win = std::dynamic_pointer_cast<gui::Window>(browse::controlOf(*b.oWin));
  if (!win) return false;
  gui::Control& area = win->drawingArea();
  const gui::Size s = area.size();
  auto ctl = gui::makeControl<gui::BrowseControl>(area, {0, 33}, {s.width, s.height - 33});
  ctl->hide();
  *b.oBrowse = Value(rt::ObjectPtr(ctl));
  gui::Browse& grid = ctl->browse();

  const Value first = elem(rows, 1);
  const int shown = retLast ? nTo - 1 : nTo;
  std::vector<Value> columns;  // the column objects live as long as the browse
  for (int i = 1; i <= shown; ++i) {
    rt::assignVar("nACol", Value(i));
    Value heading;
    if (b.aHeader.isArray() && b.aHeader.asArray()->size() >= static_cast<size_t>(i)) heading = elem(b.aHeader, static_cast<size_t>(i));
    else heading = Value(w.fieldName(listedField(b.aFldSpec, i)));
    std::string text = heading.isString() ? heading.asString() : " ";
    const Value cell = elem(first, static_cast<size_t>(i));
    // An empty level has no first row: its columns are as wide as their headings.
    // A column is never narrower than its heading: a heading cut to its data reads as nonsense.
    const size_t len = std::max<size_t>(count ? rt::utf8Length(DATATOSTR(cell)) : 1, rt::utf8Length(rt::rtrim(text)));
    text = rt::padr(text, len);
    auto col = browse::newColumn(false);
    gui::BrowseColumn& gc = *col->column();
    gc.heading = text;
    gc.width = static_cast<int>(std::max<size_t>(len, 1));
    col->dataAreaWidth = static_cast<int>(rt::roundHalfAway(static_cast<double>(len) * 0.55 + 2, 1));
    gc.dataBlock = ABLOCK("aArray[n]", i).asBlock();
    const Value colour = elem(b.aColorBlk, static_cast<size_t>(i));
    if (b.aColorBlk.isArray() && colour.isBlock()) col->colorBlock = COLCOLOR(colour);
    if (menu && cell.isNumeric()) gc.picture = "9";
    col->adopt(grid.addColumn(gc), grid);
    columns.emplace_back(rt::ObjectPtr(col));
  }
  ctl->cargo = Value::array(std::move(columns));
  grid.configure();
  return true;
}

Value KPBGEN(const Value& owner, const Value& browseValue, const std::string& keyLine) {
  std::vector<Value> buttons;
  if (keyLine.empty()) return Value::array();
  double x = 5;
  Value action;
  auto make = [&](const std::string& caption) {
    auto b = browse::BUTTONGEN1(owner, TO_852(caption), action, x, Value(true));
    x += b->size().width + 5;
    buttons.emplace_back(rt::ObjectPtr(b));
  };
  auto toOwner = [owner](int code, bool key) {
    return postingBlock([owner, code, key] {
      auto target = browse::controlOf(owner);
      if (!target) return;
      if (key) gui::postKey(target, code);
      else gui::postEvent(target, code);
    });
  };
  for (size_t from = 0; from <= keyLine.size();) {
    const size_t comma = std::min(keyLine.find(',', from), keyLine.size());
    const std::string item(rt::alltrim(std::string_view(keyLine).substr(from, comma - from)));
    from = comma + 1;
    if (item.empty()) continue;
    const std::string up = rt::upper(item);
    std::string caption = item;
    if (up.find("ENTER") != std::string::npos) {
      // The browse of the level that runs when the button is pressed.
      action = postingBlock([] {
        if (auto target = browse::controlOf(common::var("oAktBrows"))) gui::postKey(target, gui::key::Enter);
      });
    } else if (up.find("ESC") != std::string::npos) {
      action = toOwner(gui::ev::Close, false);
    } else if (up.find("+/-") != std::string::npos) {
      action = toOwner('+', true);
      auto b = browse::BUTTONGEN1(owner, TO_852(R_NYELV("Beválaszt", "Nehmen", "Take it", "Dodavanje") + " +"), action, x, Value(true));
      x += b->size().width + 5;
      buttons.emplace_back(rt::ObjectPtr(b));
      action = toOwner('-', true);
      caption = R_NYELV("Kivesz", "Lassen", "Leave it", "Izbaciti") + " -";
    } else if ((up.size() > 1 && up[0] == 'F' && rt::val(up.substr(1)).value > 0) || up.find(":F") != std::string::npos) {
      int n;
      if (up[0] == 'F' && rt::val(up.substr(1)).value > 0) {
        n = static_cast<int>(rt::val(up.substr(1)).value);
        caption = std::string(rt::substr(item, n > 9 ? 5 : 4)) + ":F" + std::to_string(n);
      } else {
        n = static_cast<int>(rt::val(up.substr(up.find(":F") + 2)).value);
      }
      if (n >= 1 && n <= 12) action = form::KEYPOSTBLOCK(Value(form::AKEYGEN()[static_cast<size_t>(n - 1)]), browseValue);
    }
    make(rt::strtran(caption, ":", " : "));
  }
  return Value::array(std::move(buttons));
}

double KKSIZECALC(const Value& window, const Value& browseValue, bool set) {
  double width = ABLAKKERET();
  auto ctl = std::dynamic_pointer_cast<gui::BrowseControl>(browse::controlOf(browseValue));
  if (ctl) {
    gui::Browse& g = ctl->browse();
    for (int i = 1; i <= g.colCount(); ++i) width += g.columnPixelWidth(i) + 4;
    width += browse::BGETSYSTEMMETRICS(2) + 7 + (LUJWINDOWS() ? 4 : LXP_OS() ? 2 : 0);
  }
  auto win = browse::controlOf(window);
  if (set && win && width != win->size().width) {
    const Value maxCol = util::callIfExists("RMAXCOL");
    if (maxCol.isNumeric()) width = std::min(width, maxCol.asNumber() * 8);
    const double change = width - win->size().width;
    win->setSize({width, win->size().height});
    if (ctl) ctl->setSize({ctl->size().width + change, ctl->size().height});
  }
  return width;
}

void KSIZE(gui::Control& area, gui::Size newSize) {
  // Every level's browse follows, so that a level shown again after a deeper one still fits.
  const double height = newSize.height - browse::BRKEZDY(true);
  const double width = newSize.width - 2;
  for (const auto& child : area.childList()) {
    if (!std::dynamic_pointer_cast<gui::BrowseControl>(child)) continue;
    const gui::Size old = child->size();
    if (old.width == width && old.height == height) continue;
    const gui::Point p = child->position();
    child->setPosAndSize({p.x, p.y + old.height - height}, {width, height});
  }
}

VAB_REGISTER(ui_lookup_picker_levels) {
  rt::registerFunction("JELOLES", [](Args a) { return Value(JELOLES(a[1].logicalOr(false))); }, 1, 1, true);
  rt::registerFunction("BOMLIK", [](Args a) { return Value(BOMLIK(a[1].stringOr(""), a[2])); }, 1, 2);
  rt::registerFunction("ABLOCK", [](Args a) { return ABLOCK(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0))); }, 2, 2);
  rt::registerFunction("COLCOLOR", [](Args a) { return COLCOLOR(a[1]); }, 1, 1);
  rt::registerFunction("KPBGEN", [](Args a) { return KPBGEN(a[1], a[2], a[3].stringOr("")); }, 3, 3);
  rt::registerFunction("KKSIZECALC", [](Args a) { return Value::number(KKSIZECALC(a[1], a[2], a[3].logicalOr(false)), 0); }, 2, 3);
  rt::registerFunction("KSIZE", [](Args a) {
    if (auto area = browse::controlOf(a[1])) KSIZE(*area, gui::sizeFromValue(a[2]));
    return Value();
  }, 2, 2);
  rt::registerFunction("KODFELTOLT", [](Args a) {
    return KODFELTOLT(a[1].stringOr(""), a[2], static_cast<int>(a[3].numberOr(0)), a[4].logicalOr(false), a[5].logicalOr(false));
  }, 3, 5);
  rt::registerFunction("ARRGEN", [](Args a) { return ARRGEN(a[1], static_cast<int>(a[2].numberOr(0))); }, 2, 2);
  rt::registerFunction("MENUARRGEN", [](Args a) { return MENUARRGEN(a[1].logicalOr(false), static_cast<int>(a[2].numberOr(2))); }, 0, 2);
}

}  // namespace vab::lookup
