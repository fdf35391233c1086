#include "ui/browse/skipper.h"

#include <map>
#include <mutex>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::browse {

using rt::Value;
using table::WorkArea;
using table::workAreas;

namespace {

int num(rt::Object& state, const char* member) {
  const Value v = state.getMember(member);
  return v.isNumeric() ? static_cast<int>(v.asInt()) : 0;
}

// The last record a filtered skip found, one per task.
std::mutex rememberedMutex;
std::map<int, uint32_t>& rememberedByTask() {
  static std::map<int, uint32_t> m;
  return m;
}
[[maybe_unused]] const int kRememberedDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(rememberedMutex);
  rememberedByTask().erase(task);
});
uint32_t& remembered() {
  std::lock_guard lock(rememberedMutex);
  return rememberedByTask()[rt::currentTask().id()];
}

WorkArea& areaOrFail(int n, const char* op) {
  WorkArea* w = workAreas().area(n);
  if (!w) rt::argError(op, {Value(n)});
  return *w;
}

// Where a browse moves: the navigated area, and the browsed table (current) that follows the
// record number in the navigated area's field 1 when the two differ.
struct Nav {
  WorkArea& nav;
  WorkArea& shown;
  bool through() const { return &nav != &shown; }
  void follow() {
    if (!through()) return;
    const Value rec = nav.fieldGet(1);
    shown.goTo(rec.isNumeric() ? static_cast<uint32_t>(rec.asInt()) : 0);
  }
  void skip(int64_t n) {
    nav.skip(n);
    follow();
  }
};

// A bound block's answer; without a block the navigated area's own end.
bool bound(const Value& block, bool otherwise) {
  return block.isBlock() ? rt::evalBlock(block).logicalOr(false) : otherwise;
}

// The state's browsed table current (its Set method when another area is selected).
void selectShown(rt::Object& state) {
  if (workAreas().current() != num(state, "NFILE")) state.callMethod("SET", rt::Args());
}

// Switches an area to `order` for the scope, when given and different.
struct OrderSwitch {
  WorkArea& area;
  int prev;
  bool changed = false;
  OrderSwitch(WorkArea& a, const Value& order) : area(a), prev(a.order()) {
    if (order.isNumeric() && order.asInt() != prev) changed = area.setOrder(static_cast<int>(order.asInt()));
  }
  ~OrderSwitch() {
    if (changed) area.setOrder(prev);
  }
};

}  // namespace

int SKIPPER(int n, bool append, rt::Object& state, const Value& order) {
  selectShown(state);
  WorkArea& shown = workAreas().need("SKIPPER");
  Nav m{areaOrFail(num(state, "NDBWORK"), "SKIPPER"), shown};
  OrderSwitch keep(m.nav, order);
  const bool workGen = state.getMember("LWORKGEN").logicalOr(false);
  const Value bBof = state.getMember("BBOF"), bEof = state.getMember("BEOF");
  int skipped = 0;
  if (shown.lastRec() == 0) {
    // an empty table: nowhere to go
  } else if (n == 0) {
    shown.skip(0);
    // A refresh: a record another workstation has deleted (or changed out of the filter or
    // scope) since the browse read it is left for the next one shown, or the one before.
    if (!m.through() && shown.hidden()) {
      m.skip(1);
      if (workGen ? m.nav.eof() : bound(bEof, m.nav.eof())) m.skip(-1);
    }
  } else if (n > 0) {
    const bool atEnd = append ? m.nav.eof() : bound(bEof, m.nav.eof());
    while (!atEnd && skipped < n) {
      m.skip(1);
      const bool out = workGen ? m.nav.eof() : bound(bEof, m.nav.eof());
      if (out) {
        if (append) {
          if (!m.nav.eof()) {
            m.nav.goBottom();
            m.skip(1);
          }
          ++skipped;
        } else {
          m.skip(-1);
        }
        break;
      }
      ++skipped;
    }
  } else {
    while (skipped > n) {
      m.skip(-1);
      const bool out = workGen ? m.nav.bof() : bound(bBof, m.nav.bof());
      if (out) {
        if (!m.nav.bof()) m.skip(1);
        break;
      }
      --skipped;
    }
  }
  if (m.through()) {
    state.setMember("NDBREKPOS", Value(static_cast<long long>(m.nav.recNo())));
    m.follow();
    state.setMember("NREKPOS", Value(static_cast<long long>(shown.recNo())));
  }
  return skipped;
}

int FSKIPPER(int n, rt::Object& state, const Value& order) {
  selectShown(state);
  WorkArea& shown = workAreas().need("FSKIPPER");
  Nav m{areaOrFail(num(state, "NDBWORK"), "FSKIPPER"), shown};
  OrderSwitch keep(m.nav, order);
  const Value filter = state.getMember("BFILTER");
  const bool workGen = state.getMember("LWORKGEN").logicalOr(false);
  const Value bBof = state.getMember("BBOF"), bEof = state.getMember("BEOF");
  auto passes = [&] { return bound(filter, true); };
  // The filter as the navigated area sees it (a generated work table's filter reads its fields).
  auto passesThere = [&] {
    table::AreaScope here(m.nav.number());
    return passes();
  };
  uint32_t& memo = remembered();
  // The record the browse stands on is the last match so far; one left from another walk of
  // the table would put the browse somewhere it never was.
  memo = !m.nav.eof() && passes() ? m.nav.recNo() : 0;
  auto search = [&](int step) {
    for (;;) {
      m.skip(step);
      if (passes()) {
        memo = m.nav.recNo();
        return;
      }
      if (step > 0 ? m.nav.eof() : m.nav.bof()) return;
    }
  };
  auto backTo = [&](int step) {
    if (memo) {
      m.nav.goTo(memo);
      m.follow();
      memo = 0;
      return;
    }
    do m.skip(step);
    while (!passes() && !(step < 0 ? m.nav.bof() : m.nav.eof()));
  };
  int skipped = 0;
  if (n == 0) {
    shown.skip(0);
    if (!m.through() && shown.hidden()) {
      memo = 0;
      search(1);
      if (bound(bEof, m.nav.eof()) || !passes()) backTo(-1);
    }
  } else if (n > 0) {
    if (!bound(bEof, m.nav.eof())) {
      while (skipped < n) {
        search(1);
        const bool end = workGen ? (m.nav.eof() || !passesThere()) : (bound(bEof, m.nav.eof()) || !passes());
        if (end) {
          backTo(-1);
          break;
        }
        ++skipped;
      }
    }
  } else {
    while (skipped > n) {
      search(-1);
      const bool end = workGen ? (m.nav.bof() || !passesThere()) : (bound(bBof, m.nav.bof()) || !passes());
      if (end) {
        if (!(m.nav.bof() && passes())) backTo(1);
        break;
      }
      --skipped;
    }
  }
  state.setMember("NREKPOS", Value(static_cast<long long>(shown.recNo())));
  return skipped;
}

namespace {

// The navigated area of FGOTOP and its kin: the given work area, else the current table.
Nav navFor(const Value& area, const char* op) {
  WorkArea& shown = workAreas().need(op);
  const int n = area.isNumeric() ? static_cast<int>(area.asInt()) : 0;
  return Nav{n && n != shown.number() ? areaOrFail(n, op) : shown, shown};
}

}  // namespace

void FGOTOP(const Value& filter, const Value& area) {
  Nav m = navFor(area, "FGOTOP");
  auto passes = [&] { return bound(filter, true); };
  m.nav.goTop();
  m.follow();
  uint32_t found = 0;
  while (!passes() && !m.nav.eof()) {
    m.skip(1);
    if (passes()) found = m.nav.recNo();
  }
  if (found) {
    m.nav.goTo(found);
    m.follow();
  }
}

void FGOBOTTOM(const Value& filter, const Value& area) {
  Nav m = navFor(area, "FGOBOTTOM");
  m.nav.goBottom();
  m.follow();
  while (!bound(filter, true) && !m.nav.bof()) m.skip(-1);
}

void FGOPOS(const Value& filter, const Value& area, const Value& position) {
  Nav m = navFor(area, "FGOPOS");
  auto passes = [&] { return bound(filter, true); };
  m.follow();
  const bool back = position.isNumeric() && position.asNumber() != 0 && position.asNumber() < 33;
  const int first = back ? -1 : 1;
  auto atEdge = [&](int step) { return step < 0 ? m.nav.bof() : m.nav.eof(); };
  while (!passes() && !atEdge(first)) m.skip(first);
  if (!passes()) {
    m.skip(-first);
    while (!passes() && !atEdge(-first)) m.skip(-first);
  }
}

int ASKIPPER(rt::Object& state, int n) {
  const Value list = state.getMember("CWBFILENEV");
  const int len = list.isArray() ? static_cast<int>(list.asArray()->size()) : 0;
  const int most = std::max(len, 1);
  const int row = num(state, "NROW");
  if (row + n < 1) n = 1 - row;
  if (row + n > most) n = most - row;
  ASKIPGOTO(state, n);
  return n;
}

void ASKIPGOTO(rt::Object& state, int n) {
  const Value list = state.getMember("CWBFILENEV");
  if (!list.isArray() || list.asArray()->items.empty()) return;
  const auto& items = list.asArray()->items;
  const int64_t at = num(state, "NROW") + n;
  if (at < 1 || at > static_cast<int64_t>(items.size())) return;
  if (WorkArea* w = workAreas().area(num(state, "NFILE")))
    w->goTo(items[static_cast<size_t>(at - 1)].isNumeric() ? static_cast<uint32_t>(items[static_cast<size_t>(at - 1)].asInt()) : 0);
}

namespace {
rt::Object& stateArg(const Value& v, const char* op) {
  if (!v.isObject() || !v.asObject()) rt::argError(op, {v});
  return *v.asObject();
}
int intArg(const Value& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; }
}  // namespace

VAB_REGISTER(ui_browse_skipper) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction(
      "SKIPPER",
      [](Args a) { return Value(SKIPPER(intArg(a[1]), a[2].logicalOr(false), stateArg(a[3], "SKIPPER"), a[4])); }, 3,
      4);
  registerFunction(
      "FSKIPPER", [](Args a) { return Value(FSKIPPER(intArg(a[1]), stateArg(a[2], "FSKIPPER"), a[3])); }, 2, 3);
  registerFunction(
      "FGOTOP",
      [](Args a) {
        FGOTOP(a[1], a[2]);
        return Value();
      },
      1, 2);
  registerFunction(
      "FGOBOTTOM",
      [](Args a) {
        FGOBOTTOM(a[1], a[2]);
        return Value();
      },
      1, 2);
  registerFunction(
      "FGOPOS",
      [](Args a) {
        FGOPOS(a[1], a[2], a[3]);
        return Value();
      },
      1, 3);
  registerFunction("ASKIPPER", [](Args a) { return Value(ASKIPPER(stateArg(a[1], "ASKIPPER"), intArg(a[2]))); }, 2, 2);
  registerFunction(
      "ASKIPGOTO",
      [](Args a) {
        ASKIPGOTO(stateArg(a[1], "ASKIPGOTO"), intArg(a[2]));
        return Value();
      },
      2, 2);
}

}  // namespace vab::browse
