#include "master/articles/name_filters.h"

#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/report/task_part.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/browse/skipper.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::master {

using rt::Value;
using B = browse::BrowseData;

namespace name_filters_detail {

namespace {

std::string sourceOf(const Value& block) { return block.isBlock() ? block.asBlock()->source() : std::string(); }

table::WorkArea* areaOf(const B& d) {
  const int n = d.num(B::nDBWork);
  return n > 0 ? table::workAreas().area(n) : table::workAreas().currentArea();
}

bool passes(const Value& filter) { return rt::evalBlock(filter).logicalOr(false); }

}  // namespace

std::string searchText(const Value& state) {
  auto d = browse::asBrowseData(state);
  if (!d) return {};
  Value text;
  const Value field = (*d)[B::oRendKeres];
  if (field.isObject()) {
    const Value link = form::objMember(field, "dataLink");
    if (link.isBlock()) text = rt::evalBlock(link);
    else if (auto c = std::dynamic_pointer_cast<gui::Control>(field.asObject())) text = c->value();
  }
  if (!text.isString()) text = (*d)[B::cSearch];
  return rt::upper(rt::rtrim(text.stringOr("")));
}

Value nameFilter(const std::string& text) {
  // The typed text stays a value inside the block; the source only tells filters apart.
  std::string quoted = text;
  for (size_t p = 0; (p = quoted.find('"', p)) != std::string::npos; p += 2) quoted.insert(p, "\\");
  return Value(rt::CodeBlock::fromFunction([text](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w || w->eof() || w->fieldCount() < 2) return Value(false);
    return Value(rt::upper(w->fieldGet(2).stringOr("")).find(text) != std::string::npos);
  }, "{||\"" + quoted + "\"$Upper(FieldGet(2))}"));
}

bool applyFilter(const Value& grid, const Value& state, const Value& filter, Value& skip, Value& top, uint32_t noted) {
  auto d = browse::asBrowseData(state);
  table::WorkArea* w = d ? areaOf(*d) : nullptr;
  if (!d || !w || !grid.isObject()) return false;
  while (!w->eof() && !passes(filter)) w->skip(1);
  if (w->eof()) {
    util::callIfExists("MMG", {Value(2)});
    w->goTo(noted);
    return false;
  }
  rt::Object& g = *grid.asObject();
  if (rt::isEmpty(skip)) {
    skip = g.getMember("SKIPBLOCK");
    top = g.getMember("GOTOPBLOCK");
    std::weak_ptr<B> weak = d;
    g.setMember("SKIPBLOCK", Value(rt::CodeBlock::fromFunction([weak](rt::Args a) {
      auto st = weak.lock();
      table::WorkArea* area = st ? areaOf(*st) : nullptr;
      if (!st || !area) return Value(0);
      return Value(browse::FSKIPPER(static_cast<int>(a[1].numberOr(0)), *st, Value(area->order())));
    }, "{|n|FSKIPPER(n,oData,nOrder)}")));
  }
  g.setMember("GOTOPBLOCK", Value(rt::CodeBlock::fromFunction([filter](rt::Args) {
    browse::FGOTOP(filter);
    return Value();
  }, "{||FGOTOP(bFilter)}")));
  (*d)[B::bFilter] = filter;
  form::callObj(grid, "RefreshAll");
  return true;
}

bool removeFilter(const Value& grid, const Value& state, Value& skip, Value& top) {
  auto d = browse::asBrowseData(state);
  if (rt::isEmpty(skip) || !grid.isObject()) return false;
  grid.asObject()->setMember("SKIPBLOCK", skip);
  grid.asObject()->setMember("GOTOPBLOCK", top);
  skip = Value();
  top = Value();
  if (d) (*d)[B::bFilter] = Value();
  form::callObj(grid, "RefreshAll");
  return true;
}

}  // namespace name_filters_detail

namespace {

using namespace name_filters_detail;

// The last name filter of the article browses, one per window (task).
struct RecentName {
  Value filter;
};
Value& recentName() { return report::taskPart<RecentName>().filter; }

Value combined(const Value& stock, const Value& name) {
  return Value(rt::CodeBlock::fromFunction([stock, name](rt::Args) {
    return Value(rt::evalBlock(stock).logicalOr(false) && rt::evalBlock(name).logicalOr(false));
  }, "{||Eval(" + sourceOf(stock) + ").AND.Eval(" + sourceOf(name) + ")}"));
}

}  // namespace

void BRKSZLSZUR(const Value& site, const Value& stockFilter, Value& skip, Value& top) {
  VAB_PROC("BRKSZLSZUR");
  (void)site;  // the caller built it into the stock filter
  const Value grid = browse::GETKBROWS();
  const Value state = browse::GETKBROWSDATA();
  auto d = browse::asBrowseData(state);
  if (!d || !grid.isObject()) return;
  table::WorkArea* w = d->num(B::nDBWork) > 0 ? table::workAreas().area(d->num(B::nDBWork)) : table::workAreas().currentArea();
  if (!w) return;
  const std::string text = searchText(state);
  const uint32_t noted = w->recNo();
  if (!rt::isEmpty((*d)[B::aNavigBlk])) util::callIfExists("OSZLOPSZURKI", {form::callObj(grid, "GetColumn", {Value(1)})});
  const auto src = [](const Value& b) { return b.isBlock() ? b.asBlock()->source() : std::string(); };
  const std::string current = src((*d)[B::bFilter]);
  Value next;
  if (!text.empty()) {
    const Value name = nameFilter(text);
    recentName() = name;
    if (!current.empty() && current == src(stockFilter)) {
      next = combined(stockFilter, name);
      w->goTop();
    } else {
      next = name;
    }
    if (rt::isEmpty(skip)) w->goTop();
  } else if (current.empty()) {
    next = stockFilter;
  } else if (recentName().isBlock() && current == src(recentName())) {
    next = combined(stockFilter, recentName());
    w->goTop();
  } else if (current == src(stockFilter) || !recentName().isBlock()) {
    // The stock view ends; so does a combined view whose name filter is gone.
    if (removeFilter(grid, state, skip, top)) recentName() = Value();
    return;
  } else {
    next = recentName();
    w->goTop();
  }
  applyFilter(grid, state, next, skip, top, noted);
}

VAB_REGISTER(master_name_filters) {
  rt::registerFunction("BRKSZLSZUR", [](rt::Args a) {
    Value skip = a[3], top = a[4];
    BRKSZLSZUR(a[1], a[2], skip, top);
    if (a.count() >= 3) a.ref(3) = skip;
    if (a.count() >= 4) a.ref(4) = top;
    return Value();
  }, 2, 4);
}

}  // namespace vab::master
