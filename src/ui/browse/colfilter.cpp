#include "ui/browse/colfilter.h"

#include <algorithm>

#include "platform/gui/browse.h"
#include "platform/rt/clock.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/columns.h"
#include "ui/browse/filter.h"
#include "ui/browse/headings.h"
#include "ui/browse/limit.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

using B = BrowseData;

// What a scan found: the row list (empty when nothing matched), or that the user stopped it.
struct ScanResult {
  std::vector<Value> rows;
  bool stopped = false;
  bool listMode = true;  // false: the filtered mode (no list)
  int order = 0;         // the index order that was active during a table scan
};

// Shows the progress; true when the user asked to stop.
bool progress(double done, double count) {
  if (!rt::functionExists("KIVDBIR")) return false;
  std::vector<Value> argv{Value::number(done, 0), Value::number(count, 0), Value(), Value()};
  rt::callFunction("KIVDBIR", rt::Args(std::span<Value>(argv)));
  return argv[3].logicalOr(false);
}

bool test(const Value& condition) { return rt::evalBlock(condition).logicalOr(false); }

gui::BrowseColumnPtr gridColumn(const Value& column) {
  if (auto c = asColumn(column)) return c->column();
  return nullptr;
}

ScanResult scanList(BrowseData& d, const Value& condition, gui::Browse* grid) {
  ScanResult r;
  table::WorkArea* own = table::workAreas().area(d.num(B::nFile));
  if (!own) return r;
  const uint32_t start = own->recNo();
  const auto& list = d[B::cWBFileNev].asArray()->items;
  const size_t n = list.size();
  const bool shown = n >= 500;
  const size_t step = std::max<size_t>(1, n / 100);
  if (shown) util::callIfExists("MOZIZ", {Value("E"), Value(filterProgressTitle()), Value(), Value(), Value(n)});
  for (size_t i = 1; i <= n && !r.stopped; ++i) {
    own->goTo(static_cast<uint32_t>(list[i - 1].numberOr(0)));
    if (test(condition)) {
      r.rows.push_back(list[i - 1]);
      if (r.rows.size() == 1 && grid) grid->refreshCurrent();
    }
    if (shown && i % step == 0) r.stopped = progress(static_cast<double>(i), static_cast<double>(r.rows.size()));
  }
  if (shown && !r.stopped) progress(static_cast<double>(n), static_cast<double>(r.rows.size()));
  if (shown) util::callIfExists("MOZIZ", {Value("U")});
  if (r.stopped || r.rows.empty()) {
    own->goTo(start);
    return r;
  }
  bool kept = std::any_of(r.rows.begin(), r.rows.end(), [&](const Value& v) { return v.numberOr(0) == start; });
  own->goTo(kept ? start : static_cast<uint32_t>(r.rows[0].numberOr(0)));
  return r;
}

// Every record of the work area is tested in natural order (an index, unique ones too, could
// hide records); a list found under an index order is then sorted by that order's key.
ScanResult scanTable(BrowseData& d, const Value& condition) {
  ScanResult r;
  auto& areas = table::workAreas();
  const int selected = areas.current();
  table::WorkArea* work = areas.area(d.num(B::nDBWork));
  table::WorkArea* own = areas.area(d.num(B::nFile));
  if (!work || !own) return r;
  const bool workTable = work != own;
  const uint32_t workStart = work->recNo(), ownStart = own->recNo();
  const double started = rt::clock::secondsSinceMidnight();
  const int order = work->order();
  r.order = order;
  const std::string keyText = order > 0 ? work->orderKey(order) : std::string();
  work->setOrder(0);
  auto follow = [&] {
    if (workTable) own->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
  };
  auto putBack = [&] {
    work->setOrder(order);
    work->goTo(workStart);
    if (workTable) own->goTo(ownStart);
    areas.select(selected);
  };
  // The condition runs with the browse's table selected.
  areas.select(own->number());
  work->goTop();
  follow();
  while (!work->eof() && !test(condition)) {
    work->skip(1);
    follow();
  }
  if (work->eof()) {
    putBack();
    return r;
  }
  const double count = work->lastRec();
  if (rt::clock::secondsSinceMidnight() - started <= 0.5 && count <= 1000) {
    r.listMode = false;
    r.rows.emplace_back(own->recNo());
    work->setOrder(order);
    areas.select(selected);
    return r;
  }
  struct Found {
    uint32_t workRec;
    Value key;
    uint32_t ownRec;
  };
  rt::BlockPtr key = keyText.empty() ? nullptr : table::compileIndexExpression(keyText);
  auto keyNow = [&] {
    if (!key) return Value();
    table::AreaScope in(work->number());
    return (*key)();
  };
  std::vector<Found> found;
  found.push_back({work->recNo(), keyNow(), own->recNo()});
  util::callIfExists("MOZIZ", {Value("E"), Value(filterProgressTitle()), Value(), Value(), Value::number(count, 0)});
  const auto step = static_cast<uint64_t>(std::max(1.0, std::floor(count / 100)));
  uint64_t scanned = 0;
  work->skip(1);
  follow();
  while (!work->eof()) {
    if (test(condition)) found.push_back({work->recNo(), keyNow(), own->recNo()});
    work->skip(1);
    follow();
    if (++scanned % step == 0 && progress(static_cast<double>(scanned), static_cast<double>(found.size()))) {
      r.stopped = true;
      break;
    }
  }
  util::callIfExists("MOZIZ", {Value("U")});
  if (r.stopped) {
    putBack();
    return r;
  }
  if (key) {
    // The list goes in the order's own sequence: by the bytes its index holds for each record
    // (code page collation, descending orders turned), records of one key by record number, as
    // the index walk gives them.
    work->setOrder(order);
    std::vector<uint8_t> rec(static_cast<size_t>(work->file().recordLen()));
    std::vector<std::pair<std::string, size_t>> keyed;
    keyed.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      work->file().readRecord(found[i].workRec, rec.data());
      keyed.emplace_back(work->sortKeyOf(rec), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : found[a.second].workRec < found[b.second].workRec;
    });
    std::vector<Found> sorted;
    sorted.reserve(found.size());
    for (const auto& k : keyed) sorted.push_back(found[k.second]);
    found = std::move(sorted);
  }
  std::vector<Value> keys;
  for (const Found& f : found) {
    r.rows.emplace_back(f.ownRec);
    if (key) keys.push_back(f.key);
  }
  if (key) {
    d[B::aIndKey] = Value::array(std::move(keys));
    d[B::cIndKey] = keyText;
  }
  work->goTo(found.front().workRec);
  if (workTable) own->goTo(found.front().ownRec);
  work->setOrder(order);
  areas.select(selected);
  return r;
}

// Marks a heading: green on the highlighted (or system -53) background, else neutral.
long markFor(const gui::BrowseColumn& col) {
  const long bg = headingBG(col);
  return bg == AKTINDEXCOLOR() || bg == -53 ? kMarkGreen : kMarkNeutral;
}

}  // namespace

bool headingHasSecondRow(const gui::BrowseColumn& col) {
  const size_t semi = col.heading.find(';');
  return semi != std::string::npos && semi + 1 < col.heading.size();
}

std::string filterProgressTitle() {
  static const char* const t[] = {"Adatszűrés", "Datenfilterung", "Data filter"};
  return t[util::languageIndex() - 1];
}

std::shared_ptr<BrowseData> SZBRDATAGET(const Value& column) {
  auto k = asBrowseData(util::callIfExists("GETKBROWSDATA"));
  const gui::BrowseColumnPtr col = gridColumn(column);
  if (k && col)
    if (gui::Browse* grid = gridOf((*k)[B::oBrowse]))
      for (int i = 1; i <= grid->colCount(); ++i)
        if (grid->getColumn(i) == col) return k;
  return asBrowseData(util::callIfExists("GETTBROWSDATA"));
}

void OSZLOPSZURBE(const Value& column, const Value& textMode, Value* savedColours) {
  std::shared_ptr<BrowseData> d = SZBRDATAGET(column);
  if (!d) return;
  Value columns;
  const Value condition = SZURBEKER(column, Value(rt::ObjectPtr(d)), columns, textMode);
  if (rt::isEmpty(condition)) return;
  gui::Browse* grid = gridOf((*d)[B::oBrowse]);
  const bool overList = (*d)[B::cWBFileNev].isArray() && !(*d)[B::cWBFileNev].asArray()->items.empty();
  ScanResult found = overList ? scanList(*d, condition, grid) : scanTable(*d, condition);
  if (found.stopped) return;
  if (found.rows.empty()) {
    util::callIfExists("MMG", {Value(2)});
    return;
  }
  if (grid) grid->refreshCurrent();

  // The marked headings.
  std::vector<gui::BrowseColumnPtr> marked;
  if (rt::isEmpty(textMode)) {
    if (auto c = gridColumn(column)) marked.push_back(c);
  } else if (grid && columns.isArray()) {
    for (const Value& n : columns.asArray()->items)
      if (auto c = grid->getColumn(static_cast<int>(n.numberOr(0)))) marked.push_back(c);
  }
  for (auto& c : marked) c->headingFg = markFor(*c);
  if (!marked.empty() && headingHasSecondRow(*marked.back())) marked.back()->headingFg2 = marked.back()->headingFg;

  Value colours = savedColours ? *savedColours : Value();
  (*d)[B::aNavigBlk] = SETLIMITED(found.listMode ? Value::array(found.rows) : Value(), Value(false), Value(false), Value(rt::ObjectPtr(d)),
                                  condition, Value(), &colours);
  // The browse keeps the heading colours itself, so that Alt+S puts them back after Ctrl+S too.
  (*d)[B::aFejSzinSav] = colours;
  if (savedColours) *savedColours = colours;
  if (grid) grid->refreshAll();

  if (!overList && found.listMode && found.order > 0 && colours.isArray() && grid) {
    const auto& saved = colours.asArray()->items;
    for (size_t i = 0; i < saved.size() && static_cast<int>(i) < grid->colCount(); ++i)
      if (saved[i].isNumeric() && static_cast<long>(saved[i].asNumber()) == AKTINDEXCOLOR()) {
        setHeadingBG(*grid->getColumn(static_cast<int>(i + 1)), AKTINDEXCOLOR());
        break;
      }
    const Value& nav = (*d)[B::aNavigBlk];
    const B::Var controls[] = {B::oRendKeres, B::oRendSzov, B::oRendButton};
    for (int i = 0; i < 3; ++i)
      if (nav.isArray() && nav.asArray()->items[static_cast<size_t>(10 + i)].logicalOr(false))
        if (auto c = (*d)[controls[i]].isObject() ? std::dynamic_pointer_cast<gui::Control>((*d)[controls[i]].asObject()) : nullptr)
          c->show();
  }
}

void OSZLOPSZURKI(const Value& column, const Value& savedColours) {
  std::shared_ptr<BrowseData> d = SZBRDATAGET(column);
  if (!d) return;
  gui::Browse* grid = gridOf((*d)[B::oBrowse]);
  if (grid)
    for (int i = 1; i <= grid->colCount(); ++i) {
      gui::BrowseColumn& c = *grid->getColumn(i);
      if (c.headingFg == kMarkNeutral || c.headingFg == kMarkGreen) {
        c.headingFg = kMarkOff;
        if (headingHasSecondRow(c)) c.headingFg2 = kMarkOff;
      }
    }
  if (rt::isEmpty((*d)[B::aNavigBlk])) return;
  Value colours = rt::isEmpty(savedColours) ? (*d)[B::aFejSzinSav] : savedColours;
  SETLIMITED((*d)[B::aNavigBlk], Value(true), Value(), Value(rt::ObjectPtr(d)), Value(), Value(), &colours);
  (*d)[B::aFejSzinSav] = Value();
  (*d)[B::aIndKey] = Value();
  if (grid) grid->refreshAll();
}

bool SZURESAKTIV(const Value& column) {
  std::shared_ptr<BrowseData> d = SZBRDATAGET(column);
  return d && !rt::isEmpty((*d)[B::aNavigBlk]);
}

VAB_REGISTER(browse_colfilter) {
  using rt::registerFunction;
  registerFunction("OSZLOPSZURBE", [](Args a) {
    Value colours = a[3];
    OSZLOPSZURBE(a[1], a[2], &colours);
    if (a.count() >= 3) a.ref(3) = colours;
    return Value();
  }, 1, 3);
  registerFunction("OSZLOPSZURKI", [](Args a) {
    OSZLOPSZURKI(a[1], a[2]);
    return Value();
  }, 1, 2);
  registerFunction("SZURESAKTIV", [](Args a) { return Value(SZURESAKTIV(a[1])); }, 1, 1);
  registerFunction("SZBRDATAGET", [](Args a) {
    auto d = SZBRDATAGET(a[1]);
    return d ? Value(rt::ObjectPtr(d)) : Value();
  }, 1, 1);
}

}  // namespace vab::browse
