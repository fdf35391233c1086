// The cash voucher window's view mode: one voucher shown read-only in the list panel, with its own
// event loop instead of a read. Opened from a browse of the voucher header table the window steps
// through that browse (four buttons, the arrow and page keys, the mouse wheel) and searches it by
// what is typed. On leaving, the header table is left on the record the user moved to.
#include <memory>
#include <string>

#include "app/screen/metrics.h"
#include "finance/cash/voucher_window.h"
#include "platform/gui/events.h"
#include "platform/gui/focus.h"
#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/list_fields.h"
#include "ui/entry/browse_search.h"
#include "ui/form/linked_browse.h"
#include "ui/form/window_size.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "db/access/access.h"
#include "platform/rt/memvar.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

Value elemOf(const Value& a, size_t n) {
  if (!a.isArray() || a.asArray()->items.size() < n || n == 0) return {};
  return a.asArray()->items[n - 1];
}

// The browse's record moves of the keys of the view (both codings).
int moveOfKey(int key) {
  switch (key) {
    case 5: case gui::key::Up: return 1;
    case 24: case gui::key::Down: return 2;
    case 18: case gui::key::PgUp: return 3;
    case 3: case gui::key::PgDn: return 4;
    case 31: case gui::key::ctrl(gui::key::PgUp): return 5;
    case 30: case gui::key::ctrl(gui::key::PgDn): return 6;
    default: return 0;
  }
}

// The header table's name in its descriptor: the first element of its first element.
std::string headerFileName() {
  const Value desc = rt::publics::get("ptarfej");
  return rt::upperName(rt::alltrim(elemOf(elemOf(desc, 1), 1).stringOr("")));
}

// Opened from a browse of the voucher header table: the browse's cargo names that table.
bool browsesHeaderTable(const Value& focus) {
  if (!focus.isObject()) return false;
  const Value cargo = focus.asObject()->getMember("cargo");
  const Value name = elemOf(cargo, 3);
  if (rt::isEmpty(name) || !name.isString()) return false;
  const std::string file = headerFileName();
  return !file.empty() && rt::upperName(rt::alltrim(name.asString())) == file;
}

table::WorkArea* headerArea() {
  const Value desc = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  return table::workAreas().area(table::workAreas().areaOf(TableDesc(desc).alias()));
}

bool browseStep(VoucherWindow& w) {
  auto win = w.oWin.isObject() ? std::dynamic_pointer_cast<gui::Window>(w.oWin.asObject()) : nullptr;
  // Entering view mode: the deleted mark, the focus, the two flags.
  TITLEELL(w.oWin);
  // The object that had the focus when the window was opened (noted then), else the one that has
  // it now.
  if (win) {
    auto had = gui::setAppFocus(win);
    if (!w.oOldFocus.isObject() && had && had != win) w.oOldFocus = Value(rt::ObjectPtr(had));
  }
  const bool isBrowse = w.oOldFocus.isObject() && w.oOldFocus.asObject()->className() == "XbpBrowse";
  const bool linked = isBrowse && browsesHeaderTable(w.oOldFocus);
  const bool navigates = isBrowse && linked;
  if (!w.aPButton.isArray()) w.aPButton = Value::array();
  auto& buttons = w.aPButton.asArray()->items;
  if (navigates) {
    const double font = DEF_FONTWIDTH();
    const double step = w.buttonStep > 0 ? w.buttonStep : font * 13.5;
    double x = font + step * static_cast<double>(buttons.size());
    const Value oldFocus = w.oOldFocus, fields = w.aField, oWin = w.oWin;
    const int pictures[] = {14, 15, 16, 17}, actions[] = {5, 1, 2, 6}, tips[] = {5, 6, 7, 8};
    for (int i = 0; i < 4; ++i) {
      const int action = actions[i];
      const Value block(rt::CodeBlock::fromFunction([action, oldFocus, fields, oWin](rt::Args) {
        LST_MOVE(action, oldFocus, fields, oWin);
        return Value();
      }));
      buttons.push_back(util::callIfExists("BUTTONGEN", {w.oWin, Value(pictures[i]), block, Value::array({Value::number(x), Value(0)}),
                                                         util::callIfExists("R_TOOL", {Value::array({Value(tips[i]), Value(9)})})}));
      x += step;
    }
  }
  // The finance edition's linked-invoice key is not part of this edition: F5 stays without a block.
  if (win && !buttons.empty()) form::WINSIZEELL(w.aWin, *win, w.aPButton);
  if (win) win->show();
  table::WorkArea* h = headerArea();
  const uint32_t startRecord = h ? h->recNo() : 0;
  const std::string kind = aGetAt(w.aGet, kKind).stringOr(w.cBeKi);
  auto setTitle = [&] {
    if (win) win->setTitle(PBFEJLEC(w.language, kind) + LMG(w.nJel, Value(true)));
  };
  std::string search;
  // The loop.
  while (true) {
    int key = 0;
    Value mp1, mp2, target;
    const int event = gui::appEvent(mp1, mp2, target, 0);
    if (event == gui::ev::Quit) break;
    if (mp1.isNumeric() && mp1.asNumber() != 0) {
      key = static_cast<int>(mp1.asNumber());
      if (key == 27) break;
    }
    if (event == gui::ev::Wheel) {
      LST_MOVE(elemOf(mp2, 2).numberOr(0) < 0 ? 2 : 1, w.oOldFocus, w.aField, w.oWin, Value(gui::ev::Wheel), mp2);
      setTitle();
      util::callIfExists("TDMTQ");
      continue;
    }
    if (event < gui::ev::Base || key != 0) {
      if (event < gui::ev::Base && event != 0 && key == 0) key = event;
      if (key == 27) break;
      if (navigates) {
        bool moved = false;
        if (const int move = moveOfKey(key)) {
          LST_MOVE(move, w.oOldFocus, w.aField, w.oWin);
          moved = true;
        }
        if (moved) setTitle();
        if (entry::ISSEARCHCH(key)) form::GT_KERES(key, search, w.aField, w.oOldFocus, w.oWin);
        else search.clear();
      }
    } else {
      gui::Event e;
      e.code = event;
      e.mp1 = mp1;
      e.mp2 = mp2;
      if (target.isObject()) e.target = std::dynamic_pointer_cast<gui::Control>(target.asObject());
      gui::dispatchEvent(e);
    }
    // F1 (28) never runs a hot-key block from here.
    if (key != 0 && key != 28) {
      const Value block = util::callIfExists("SETKEY_R", {Value(key)});
      if (block.isBlock()) {
        rt::evalBlock(block);
        continue;
      }
    }
    if (key == 27) break;
  }
  // Leaving: the header table stays on the record the user moved to, the item table likewise.
  h = headerArea();
  if (h && h->recNo() != startRecord && w.aSav.isArray() && w.aSav.asArray()->items.size() >= 4)
    w.aSav.asArray()->items[3] = Value::number(h->recNo());
  if (w.nTetArea > 0 && w.nTetRec > 0) {
    if (table::WorkArea* t = table::workAreas().area(w.nTetArea)) {
      if (static_cast<int>(t->recNo()) != w.nTetRec) {
        if (w.aSav.isArray() && w.aSav.asArray()->items.size() >= 2)
          w.aSav.asArray()->items[1] = Value::number(t->recNo());
        w.nTetRec = static_cast<int>(t->recNo());
      }
    }
  }
  if (isBrowse && w.oOldFocus.isObject())
    if (auto c = std::dynamic_pointer_cast<gui::Control>(w.oOldFocus.asObject())) gui::setAppFocus(c);
  w.lMentve = false;
  return true;
}

}  // namespace

VAB_REGISTER(finance_cash_browse_mode) { setWindowHook(Hook::Browse, browseStep); }

}  // namespace vab::finance::cash
