#include "print/report/grand_totals.h"

#include <algorithm>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/limit.h"
#include "util/byname.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

constexpr int kCtrlPgUp = 589857;

struct NewRow {
  size_t at;  // position in the row list (0-based) it goes before
  std::string prefix;
  std::vector<double> sums;
};

std::string keyOf(table::WorkArea& w) { return w.fieldGet(1).stringOr(""); }

// The push buttons of the screen list's key bar, found by their keys: F9 builds and removes the
// grand totals, and the sort key F5 has nothing to sort while the browse walks the row list.
struct Buttons {
  std::shared_ptr<gui::Control> grand, sort;
};

Buttons keyButtons() {
  Buttons b;
  const Value win = util::callIfExists("GETWIN");
  auto w = win.isObject() ? std::dynamic_pointer_cast<gui::Window>(win.asObject()) : nullptr;
  if (!w || w->destroyed()) return b;
  for (const auto& c : w->drawingArea().childList()) {
    if (!c || !c->className().starts_with("XbpPushButton")) continue;
    const std::string caption = c->caption();
    if (caption.ends_with(":F9") || caption.starts_with("F9:")) b.grand = c;
    else if (caption.ends_with(":F5") || caption.starts_with("F5:")) b.sort = c;
  }
  return b;
}

void toFirstRow() {
  const Value g = browse::GETKBROWS();
  if (auto grid = g.isObject() ? std::dynamic_pointer_cast<gui::Control>(g.asObject()) : nullptr) gui::postKey(grid, kCtrlPgUp);
}

int lastOwnRow(table::WorkArea& w) {
  Value n;
  if (rt::findVar("nSLastRec", n) && n.isNumeric()) return static_cast<int>(n.asInt());
  return static_cast<int>(w.lastRec());
}

void build(table::WorkArea& w, Value& shown, Value& savedNavigation, Value& savedCaption) {
  const int own = lastOwnRow(w);
  const uint32_t rec = w.recNo();
  const bool eof = w.eof();
  w.goTop();
  const std::string first = keyOf(w);
  const bool months = rt::utf8Length(first) == 7 && first.size() > 4 && first[4] == '.';
  std::vector<uint32_t> rows;
  size_t longest = 0;
  for (; !w.eof() && w.recNo() <= static_cast<uint32_t>(own); w.skip()) {
    if (w.recNo() < static_cast<uint32_t>(own)) longest = std::max(longest, rt::utf8Length(rt::rtrim(keyOf(w))));
    rows.push_back(w.recNo());
  }
  auto back = [&] {
    if (eof) w.goTo(w.lastRec() + 1);
    else w.goTo(rec);
  };
  if (longest <= 1 || rows.empty()) {
    back();
    return;
  }
  std::vector<size_t> lengths;
  if (months) lengths.push_back(4);
  else
    for (size_t k = longest - 1; k >= 1; --k) lengths.push_back(k);
  const int fields = w.fieldCount();
  bool added = false;
  for (size_t k : lengths) {
    w.goTo(rows.front());
    std::string prefix(rt::utf8Left(keyOf(w), k));
    std::vector<double> sums(static_cast<size_t>(std::max(0, fields - 1)), 0);
    int count = 0;
    std::vector<NewRow> fresh;
    for (size_t i = 0; i < rows.size(); ++i) {
      w.goTo(rows[i]);
      if (w.deleted()) continue;
      const std::string key = keyOf(w);
      if (key.starts_with(prefix)) {
        if (rows[i] <= static_cast<uint32_t>(own)) {
          for (int f = 2; f <= fields; ++f) sums[static_cast<size_t>(f - 2)] += w.fieldGet(f).numberOr(0);
          ++count;
        }
        continue;
      }
      if (count > 1) fresh.push_back({i, prefix, sums});
      for (int f = 2; f <= fields; ++f) sums[static_cast<size_t>(f - 2)] = w.fieldGet(f).numberOr(0);
      prefix = std::string(rt::utf8Left(key, k));
      count = 1;
    }
    // The group still open at the end is the total row's.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
      if (!DB_IO(Value(w.number()), DBIO_APPEND)) continue;
      w.fieldPut(1, Value(it->prefix));
      for (int f = 2; f <= fields; ++f) w.fieldPut(f, Value::number(it->sums[static_cast<size_t>(f - 2)]));
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(it->at), w.recNo());
      added = true;
    }
  }
  w.commit();
  back();
  if (!added) return;
  std::vector<Value> list;
  for (uint32_t r : rows) list.push_back(Value(static_cast<long long>(r)));
  savedNavigation = browse::SETLIMITED(Value::array(std::move(list)));
  toFirstRow();
  const Buttons b = keyButtons();
  if (b.sort) b.sort->disable();
  if (b.grand) {
    savedCaption = Value(b.grand->caption());
    b.grand->setCaption(rt::strtran(b.grand->caption(), "képzése", "törlése"));
  }
  shown = Value(true);
}

void remove(table::WorkArea& w, Value& shown, Value& savedNavigation, Value& savedCaption) {
  browse::SETLIMITED(savedNavigation, Value(true));
  const int own = lastOwnRow(w);
  for (uint32_t r = static_cast<uint32_t>(own) + 1; r <= w.lastRec(); ++r) {
    w.goTo(r);
    w.deleteRecord();
  }
  w.pack();
  w.goTop();
  toFirstRow();
  const Buttons b = keyButtons();
  if (b.sort) b.sort->enable();
  if (b.grand && savedCaption.isString()) b.grand->setCaption(savedCaption.asString());
  savedNavigation = Value();
  shown = Value(false);
}

}  // namespace

void FOOSSZEG(Value& shown, Value& savedNavigation, Value& savedCaption) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return;
  if (shown.logicalOr(false)) remove(*w, shown, savedNavigation, savedCaption);
  else build(*w, shown, savedNavigation, savedCaption);
}

VAB_REGISTER(print_report_grand_totals) {
  rt::registerFunction("FOOSSZEG", [](Args a) {
    Value shown = a[1], nav = a[2], caption = a[3];
    FOOSSZEG(shown, nav, caption);
    if (a.count() >= 1) a.ref(1) = shown;
    if (a.count() >= 2) a.ref(2) = nav;
    if (a.count() >= 3) a.ref(3) = caption;
    return Value();
  }, 0, 3);
}

}  // namespace vab
