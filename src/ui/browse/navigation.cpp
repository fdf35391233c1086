#include "ui/browse/navigation.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/browse.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/datablocks.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

table::WorkArea* areaOf(int n) { return table::workAreas().area(n); }

// Moves the browse's table to the record named in field 1 of the work table.
void followWorkTable(BrowseData& d) {
  table::WorkArea* work = areaOf(d.num(BrowseData::nDBWork));
  table::WorkArea* own = areaOf(d.num(BrowseData::nFile));
  if (!work || !own) return;
  own->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
}

int activeOrder(int area) {
  table::WorkArea* a = areaOf(area);
  return a ? a->order() : 0;
}

// A block that runs `fn` on the state object, read at every call (nothing once it is gone).
template <class F>
Value withState(std::weak_ptr<BrowseData> weak, F fn) {
  return blockOf([weak, fn](Args a) -> Value {
    auto s = weak.lock();
    return s ? fn(*s, a) : Value();
  });
}

}  // namespace

// The place of the current row as a percentage of the records (the first at 0, the last at
// (count - 1) / count), taken from the index pages: no record is counted or read, whatever the
// size of the table.
double relativePosition(int area) {
  table::WorkArea* a = areaOf(area);
  if (!a) return 0;
  const uint32_t count = a->lastRec();
  if (count == 0 || a->eof()) return a->eof() && count ? 100 : 0;
  const double index = std::round(a->position() / 100.0 * (count - 1));
  return 100.0 * index / count;
}

void goRelativePosition(int area, double percent) {
  table::WorkArea* a = areaOf(area);
  if (!a) return;
  const uint32_t count = a->lastRec();
  if (count == 0) return a->goTop();
  const double index = std::clamp<double>(std::round(percent * count / 100.0), 0, count - 1);
  a->goPosition(count > 1 ? 100.0 * index / (count - 1) : 0);
}

Value navCurrent(const BrowseData& data) {
  return data[BrowseData::aNavAkt];
}

void navInstall(BrowseData& data, const Value& nav) {
  data[BrowseData::aNavAkt] = nav;
  auto ctl = data[BrowseData::oBrowse].isObject()
                 ? std::dynamic_pointer_cast<gui::BrowseControl>(data[BrowseData::oBrowse].asObject())
                 : nullptr;
  if (!ctl || !nav.isArray() || nav.asArray()->size() < kNavCount) return;
  auto b = [&](int i) {
    const Value& v = nav.asArray()->items[static_cast<size_t>(i - 1)];
    return v.isBlock() ? v.asBlock() : nullptr;
  };
  gui::BrowseSource src;
  src.skipBlock = b(kSkip);
  src.goTopBlock = b(kGoTop);
  src.goBottomBlock = b(kGoBottom);
  src.posBlock = b(kPos);
  src.lastPosBlock = b(kLastPos);
  src.goPosBlock = b(kGoPos);
  ctl->browse().setSource(std::move(src));
}

Value rowListBlocks(BrowseData& d) {
  using B = BrowseData;
  std::weak_ptr<BrowseData> weak = d.shared_from_this();
  auto with = [weak](auto fn) { return withState(weak, fn); };
  std::vector<Value> nav(kNavCount);
  auto set = [&](int i, Value v) { nav[static_cast<size_t>(i - 1)] = std::move(v); };
  auto me = [](B& s) { return Value(rt::ObjectPtr(s.shared_from_this())); };
  set(kSkip, with([me](B& s, Args a) {
    auto step = [&](int n) {
      const int moved = static_cast<int>(util::callIfExists("ASKIPPER", {me(s), Value(n)}).numberOr(0));
      s[B::nRow] = Value::number(s[B::nRow].numberOr(1) + moved);
      return moved;
    };
    // A listed record another workstation has deleted since (or that left the filter, the scope
    // or the list's range) is passed over: it is no row. Each step reads one listed record,
    // never the whole table.
    auto hidden = [&] {
      table::WorkArea* w = areaOf(s.num(B::nFile));
      if (!w || w->eof()) return false;
      if (w->hidden()) return true;
      for (const Value& bound : {s[B::bBof], s[B::bEof]})
        if (bound.isBlock() && rt::evalBlock(bound).logicalOr(false)) return true;
      return false;
    };
    auto backTo = [&](double row) {
      s[B::nRow] = Value::number(row);
      util::callIfExists("ASKIPGOTO", {me(s), Value(0)});
    };
    const int want = static_cast<int>(a[1].numberOr(0));
    if (want == 0) {
      step(0);
      if (!hidden()) return Value(0);
      const double from = s[B::nRow].numberOr(1);
      for (int dir : {1, -1}) {
        backTo(from);
        while (step(dir) != 0)
          if (!hidden()) return Value(0);
      }
      backTo(from);
      return Value(0);
    }
    const int dir = want > 0 ? 1 : -1;
    int rows = 0;
    double lastShown = s[B::nRow].numberOr(1);
    while (rows != want) {
      if (step(dir) == 0) {
        // The end of the list: back on the last row shown.
        if (s[B::nRow].numberOr(1) != lastShown) backTo(lastShown);
        break;
      }
      if (hidden()) continue;
      rows += dir;
      lastShown = s[B::nRow].numberOr(1);
    }
    return Value(rows);
  }));
  set(kGoTop, with([me](B& s, Args) {
    s[B::nRow] = 1;
    util::callIfExists("ASKIPGOTO", {me(s), Value(0)});
    return Value();
  }));
  set(kGoBottom, with([me](B& s, Args) {
    s[B::nRow] = s[B::cWBFileNev].isArray() ? s[B::cWBFileNev].asArray()->size() : 0u;
    util::callIfExists("ASKIPGOTO", {me(s), Value(0)});
    return Value();
  }));
  Value row = with([](B& s, Args) { return s[B::nRow]; });
  set(kPhyPos, row);
  set(kPos, row);
  set(kGoPos, with([](B& s, Args a) {
    s[B::nRow] = a[1];
    return Value();
  }));
  set(kLastPos, with([](B& s, Args) {
    return Value(s[B::cWBFileNev].isArray() ? s[B::cWBFileNev].asArray()->size() : 0u);
  }));
  set(kFirstPos, blockOf([](Args) { return Value(1); }));
  return Value::array(std::move(nav));
}

Value navBuild(BrowseData& d, int ownArea, const Value& lowerBound, const Value& upperBound) {
  using B = BrowseData;
  std::weak_ptr<BrowseData> weak = d.shared_from_this();
  // Each block reads the state object when it runs, so later handlers steer it.
  auto with = [weak](auto fn) { return withState(weak, fn); };
  std::vector<Value> nav(kNavCount);
  auto set = [&](int i, Value v) { nav[static_cast<size_t>(i - 1)] = std::move(v); };
  set(kFirstPos, blockOf([](Args) { return Value(0); }));
  set(kLastPos, with([](B& s, Args) { return s[B::nHScrollUnit]; }));
  const int work = d.num(B::nDBWork);
  const bool noBounds = rt::isEmpty(lowerBound) && rt::isEmpty(upperBound);

  auto skipper = [](B& s, Args a, int orderArea) {
    return util::callIfExists("SKIPPER", {a[1], Value(false), Value(rt::ObjectPtr(s.shared_from_this())),
                                          Value(activeOrder(orderArea))});
  };
  if (noBounds && work == ownArea) {
    d[B::bBof] = with([](B&, Args) {
      table::WorkArea* a = table::workAreas().currentArea();
      return Value(a ? a->bof() : true);
    });
    d[B::bEof] = with([](B&, Args) {
      table::WorkArea* a = table::workAreas().currentArea();
      return Value(a ? a->eof() : true);
    });
    d[B::nHScrollUnit] = HSUNITCALC(Value(ownArea));
    set(kSkip, with([skipper](B& s, Args a) { return skipper(s, a, table::workAreas().current()); }));
    set(kGoTop, with([](B&, Args) {
      if (auto a = table::workAreas().currentArea()) a->goTop();
      return Value();
    }));
    set(kGoBottom, with([](B&, Args) {
      if (auto a = table::workAreas().currentArea()) a->goBottom();
      return Value();
    }));
    set(kPhyPos, with([](B&, Args) {
      auto a = table::workAreas().currentArea();
      return Value(a ? a->recNo() : 0u);
    }));
    set(kPos, with([](B& s, Args) {
      return Value::number(relativePosition(table::workAreas().current()) / 100 * s[B::nHScrollUnit].numberOr(5));
    }));
    set(kGoPos, with([](B& s, Args a) {
      goRelativePosition(table::workAreas().current(), a[1].numberOr(0) * 100 / s[B::nHScrollUnit].numberOr(5));
      return Value();
    }));
  } else if (work != ownArea) {
    set(kSkip, with([skipper](B& s, Args a) { return skipper(s, a, s.num(B::nDBWork)); }));
    d[B::bBof] = with([](B& s, Args) {
      auto a = areaOf(s.num(B::nDBWork));
      return Value(a ? a->bof() : true);
    });
    d[B::bEof] = with([](B& s, Args) {
      auto a = areaOf(s.num(B::nDBWork));
      return Value(a ? a->eof() : true);
    });
    d[B::nHScrollUnit] = HSUNITCALC(Value(work));
    auto end = [](bool top) {
      return [top](B& s, Args) {
        if (auto a = areaOf(s.num(B::nDBWork))) top ? a->goTop() : a->goBottom();
        followWorkTable(s);
        return Value();
      };
    };
    set(kGoTop, with(end(true)));
    set(kGoBottom, with(end(false)));
    set(kPhyPos, with([](B& s, Args) {
      auto a = areaOf(s.num(B::nDBWork));
      return Value(a ? a->recNo() : 0u);
    }));
    set(kPos, with([](B& s, Args) {
      return Value::number(relativePosition(s.num(B::nDBWork)) / 100 * s[B::nHScrollUnit].numberOr(5));
    }));
    set(kGoPos, with([](B& s, Args a) {
      goRelativePosition(s.num(B::nDBWork), a[1].numberOr(0) * 100 / s[B::nHScrollUnit].numberOr(5));
      followWorkTable(s);
      return Value();
    }));
  } else {
    nav = rowListBlocks(d).asArray()->items;
    d[B::nRow] = 1;
    d[B::bBof] = lowerBound;
    d[B::bEof] = upperBound;
    WBGYUJT(d, upperBound);
  }
  Value result = Value::array(std::move(nav));
  navInstall(d, result);
  return result;
}

}  // namespace vab::browse
