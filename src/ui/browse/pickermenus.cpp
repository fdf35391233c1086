#include "ui/browse/pickermenus.h"

#include <algorithm>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "ui/browse/abrowsedata.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "ui/browse/filter.h"
#include "ui/browse/headings.h"
#include "ui/browse/menus.h"
#include "util/byname.h"
#include "util/callstack.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

using S = ABrowseData;

std::shared_ptr<ABrowseData> picker() { return asPickerData(ASZBRDATAGET()); }

void refresh(const ABrowseData& s) {
  if (gui::Browse* grid = gridOf(s[S::oBrowse])) grid->refreshAll();
}

// Puts the saved rows back: a sort's copy into the rows' own array (the caller's rows keep
// their array), a filter's array in place of the kept rows. Nothing when none are saved.
void putBack(ABrowseData& s) {
  const Value saved = s[S::aArraySav];
  if (!saved.isArray()) return;
  Value& rows = s[S::aArray];
  if (s.savedBySort && rows.isArray() && rows.asArray() != saved.asArray()) rows.asArray()->items = saved.asArray()->items;
  else rows = saved;
  s[S::aArraySav] = Value();
  s.savedBySort = false;
}

// Rows are ordered by element `i`: values of one type by their comparison, different types by
// their type letter, missing elements first.
bool rowLess(const Value& x, const Value& y, size_t i) {
  auto cell = [i](const Value& row) -> Value {
    return row.isArray() && i < row.asArray()->size() ? row.asArray()->items[i] : Value();
  };
  const Value a = cell(x), b = cell(y);
  if (a.type() != b.type()) return rt::typeLetter(a.type()) < rt::typeLetter(b.type());
  return !a.isNil() && rt::compareValues(a, b) < 0;
}

}  // namespace

void AOSZLOPSZURBE(const Value& column) {
  auto s = picker();
  if (!s) return;
  const Value remembered = (*s)[S::nRow];
  Value arrayMode(true);
  const Value condition = SZURBEKER(column, Value(rt::ObjectPtr(s)), arrayMode, Value());
  if (rt::isEmpty(condition)) return;
  const Value rows = (*s)[S::aArray];
  const size_t n = rows.isArray() ? rows.asArray()->size() : 0;
  const bool shown = n >= 500;
  const size_t step = std::max<size_t>(1, n / 100);
  auto progress = [](size_t done, size_t count) {
    util::callIfExists("KIVDBIR", {Value::number(static_cast<double>(done), 0), Value::number(static_cast<double>(count), 0)});
  };
  if (shown) util::callIfExists("MOZIZ", {Value("E"), Value(filterProgressTitle()), Value(), Value(), Value::number(static_cast<double>(n), 0)});
  std::vector<Value> kept;
  kept.reserve(n);
  for (size_t i = 1; i <= n; ++i) {
    (*s)[S::nRow] = Value::number(static_cast<double>(i), 0);
    if (rt::evalBlock(condition).logicalOr(false)) kept.push_back(rows.asArray()->items[i - 1]);
    if (shown && i % step == 0) progress(i, kept.size());
  }
  if (shown) progress(n, kept.size());
  if (!kept.empty()) {
    (*s)[S::aArraySav] = rows;
    s->savedBySort = false;
    (*s)[S::aArray] = Value::array(std::move(kept));
    (*s)[S::nRow] = 1;
  } else {
    (*s)[S::nRow] = remembered;
  }
  if (shown) util::callIfExists("MOZIZ", {Value("U")});
  if (rt::isEmpty((*s)[S::aArraySav]) || (*s)[S::aArray].asArray() == rows.asArray()) {
    util::callIfExists("MMG", {Value(2)});
    (*s)[S::aArraySav] = Value();
    s->savedBySort = false;
    return;
  }
  if (auto c = asColumn(column)) {
    gui::BrowseColumn& col = *c->column();
    col.headingFg = kMarkNeutral;
    if (headingHasSecondRow(col)) col.headingFg2 = kMarkNeutral;
    col.cargo = 3;
  }
  refresh(*s);
}

void AOSZLOPSZURKI(const Value&) {
  auto s = picker();
  if (!s) return;
  if (gui::Browse* grid = gridOf((*s)[S::oBrowse]))
    for (int i = 1; i <= grid->colCount(); ++i) {
      gui::BrowseColumn& c = *grid->getColumn(i);
      if (c.headingFg != kMarkNeutral) continue;
      c.headingFg = kMarkOff;
      if (headingHasSecondRow(c)) c.headingFg2 = kMarkOff;
      break;
    }
  putBack(*s);
  refresh(*s);
}

void AOSZLOPSORT(const Value& column, const Value& end) {
  auto s = picker();
  if (!s) return;
  if (!rt::isEmpty(end)) {
    putBack(*s);
    refresh(*s);
    return;
  }
  gui::Browse* grid = gridOf((*s)[S::oBrowse]);
  auto c = asColumn(column);
  Value& rows = (*s)[S::aArray];
  if (!grid || !c || !rows.isArray()) return;
  int pos = 0;
  for (int i = 1; i <= grid->colCount() && !pos; ++i)
    if (grid->getColumn(i) == c->column()) pos = i;
  if (!pos) return;
  // The copy holds the same rows, so marks and edits reach the caller's rows in either order.
  (*s)[S::aArraySav] = Value::array(rows.asArray()->items);
  s->savedBySort = true;
  auto& items = rows.asArray()->items;
  const size_t i = static_cast<size_t>(pos - 1);
  std::stable_sort(items.begin(), items.end(), [i](const Value& x, const Value& y) { return rowLess(x, y, i); });
  grid->refreshAll();
}

void ACONCONTEXTMENU(gui::Menu& menu) {
  const int lang = util::languageIndex();
  static const char* const titles[] = {"Opciók", "Möglichkeiten", "Options"};
  static const char* const items[4][3] = {
      {"Oszlopra ~rendeztet", "Auf Kolumne ~sortieren", "~Sort on this column"},
      {"Rendezést ~megszüntet", "Sortieren beenden", "~End sorting"},
      {"~Oszlopra szűr", "~Kolumne filtern", "Filter column"},
      {"~Szűrést megszüntet", "~Filtern beenden", "End filtering"},
  };
  menu.setTitle(titles[lang - 1]);
  for (const auto& item : items) menu.addItem(item[lang - 1], Value());
}

std::shared_ptr<gui::Menu> aHeaderMenu(int nCol, const Value& browse) {
  std::vector<Value> argv{Value(nCol)};
  const Value col = browse.isObject() ? browse.asObject()->callMethod("getColumn", Args(std::span<Value>(argv))) : Value();
  auto menu = std::make_shared<gui::Menu>();
  ACONCONTEXTMENU(*menu);
  auto c = asColumn(col);
  const Value cargo = c ? c->column()->cargo : Value();
  const int keep = rt::isEmpty(cargo) ? 0 : static_cast<int>(cargo.numberOr(0)) + 1;
  for (int i = 1; i <= menu->numItems(); ++i) {
    if (keep ? i != keep : (i == 2 || i == 4)) menu->disableItem(i);
    gui::MenuItem item = *menu->getItem(i);
    item.action = Value(rt::CodeBlock::fromFunction([i, col](Args) {
      AMITEMSELECTED(i, col);
      return Value();
    }));
    menu->setItem(i, item);
  }
  return menu;
}

void AHEADERMENU(const Value& pos, int nCol, const Value& browse) {
  popupHeadingMenu(aHeaderMenu(nCol, browse), browse, pos);
}

void AMITEMSELECTED(int item, const Value& column) {
  auto c = asColumn(column);
  switch (item) {
    case 1:
      AOSZLOPSORT(column);
      if (c) c->column()->cargo = 1;
      break;
    case 2:
      AOSZLOPSORT(column, Value(true));
      if (c) c->column()->cargo = Value();
      break;
    case 3: AOSZLOPSZURBE(column); break;
    case 4:
      AOSZLOPSZURKI(column);
      if (c) c->column()->cargo = Value();
      break;
    default: break;
  }
}

std::shared_ptr<gui::Menu> ACONTEXTMENU(const Value& state, const Value& window) {
  auto menu = std::make_shared<gui::Menu>();
  auto s = asPickerData(state);
  const Value browse = s ? (*s)[S::oBrowse] : Value();
  menu->addItem(" ~" + menuText({"Nyomtat", "Drucken", "Print", "Stampa"}) + " ( Ctrl+P )", postKeyBlock(browse, 16));
  menu->addItem(" ~" + menuText({"Lista oszlopot választ", "Kolumne wählen", "Select columns", "Odabran kolona"}) + " ( Ctrl+L )",
                postKeyBlock(browse, 12));
  if (util::logicalIfExists("VANDBFILE", {Value("KIMUTVEZ")}, false) && !VOLTPROC(Value("KIMLST")))
    addLayoutEntries(*menu, state, window);
  menu->addItem(" ~" + menuText({"Állományba nyomtat", "Speichern unter ..", "Print to file", "Stampa u file"}) + " ( Ctrl+Q )",
                postKeyBlock(browse, 17));
  BRADDMAILMENU(*menu, browse);
  return menu;
}

void ABRGOBOTTOM() {
  if (auto s = picker()) postKeyTo((*s)[S::oBrowse], 589858);
}

VAB_REGISTER(browse_pickermenus) {
  using rt::registerFunction;
  auto nil = [](auto fn) {
    return [fn](Args a) {
      fn(a);
      return Value();
    };
  };
  registerFunction("AOSZLOPSZURBE", nil([](Args a) { AOSZLOPSZURBE(a[1]); }), 1, 1);
  registerFunction("AOSZLOPSZURKI", nil([](Args a) { AOSZLOPSZURKI(a[1]); }), 1, 1);
  registerFunction("AOSZLOPSORT", nil([](Args a) { AOSZLOPSORT(a[1], a[2]); }), 1, 2);
  registerFunction("AHEADERMENU", nil([](Args a) { AHEADERMENU(a[1], static_cast<int>(a[2].numberOr(0)), a[3]); }), 3, 3);
  registerFunction("ACONCONTEXTMENU", nil([](Args a) {
    if (auto m = a[1].isObject() ? std::dynamic_pointer_cast<gui::Menu>(a[1].asObject()) : nullptr) ACONCONTEXTMENU(*m);
  }), 1, 1);
  registerFunction("AMITEMSELECTED", nil([](Args a) { AMITEMSELECTED(static_cast<int>(a[1].numberOr(0)), a[2]); }), 2, 2);
  registerFunction("ACONTEXTMENU", [](Args a) { return Value(rt::ObjectPtr(ACONTEXTMENU(a[1], a[2]))); }, 1, 2);
  registerFunction("ABRGOBOTTOM", nil([](Args) { ABRGOBOTTOM(); }), 0, 0);
}

}  // namespace vab::browse
