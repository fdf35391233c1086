#include "ui/browse/limit.h"

#include <algorithm>
#include <unordered_set>

#include "platform/gui/window.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/datablocks.h"
#include "ui/browse/headings.h"
#include "ui/browse/navigation.h"
#include "util/byname.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

using B = BrowseData;

// Where each navigation block stands in the saved state.
constexpr std::pair<int, int> kSavedBlocks[] = {{2, kSkip},    {3, kGoTop},     {4, kGoBottom}, {5, kPhyPos},
                                               {6, kGoPos},   {7, kLastPos},   {8, kFirstPos}, {15, kPos}};

Value navArray(const BrowseData& d) {
  Value nav = navCurrent(d);
  return nav.isArray() && nav.asArray()->size() >= kNavCount ? nav : Value::array(std::vector<Value>(kNavCount));
}

bool visibleOf(const Value& v) {
  auto c = v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr;
  return c && c->isVisible();
}
void showOrHide(const Value& v, bool show) {
  if (auto c = v.isObject() ? std::dynamic_pointer_cast<gui::Control>(v.asObject()) : nullptr) show ? c->show() : c->hide();
}

Value blockOf(std::function<Value(Args)> fn) { return Value(rt::CodeBlock::fromFunction(std::move(fn))); }

}  // namespace

Value SETLIMITED(const Value& list, const Value& restore, const Value& intersect, const Value& browseData,
                 const Value& condition, const Value& startRecord, Value* savedColours) {
  std::shared_ptr<BrowseData> d = asBrowseData(rt::isEmpty(browseData) ? util::callIfExists("GETKBROWSDATA") : browseData);
  if (!d) return {};
  BrowseData& s = *d;
  gui::Browse* grid = gridOf(s[B::oBrowse]);

  if (!rt::isEmpty(restore)) {
    // Held here: the caller's copy (aNavigBlk) is replaced on the way.
    const Value state = list;
    if (!state.isArray() || state.asArray()->size() < 15) return {};
    const auto& saved = state.asArray()->items;
    Value nav = navArray(s);
    auto& blocks = nav.asArray()->items;
    blocks = std::vector<Value>(blocks);
    for (auto [at, which] : kSavedBlocks) blocks[static_cast<size_t>(which - 1)] = saved[static_cast<size_t>(at - 1)];
    s[B::cWBFileNev] = saved[0];
    s[B::bFilter] = saved[8];
    s[B::aNavigBlk] = saved[9];
    if (saved[10].logicalOr(false)) {
      s[B::cSearch] = "";
      if (auto c = s[B::oRendKeres].isObject() ? std::dynamic_pointer_cast<gui::Control>(s[B::oRendKeres].asObject()) : nullptr) {
        c->setValue(Value(""));
        c->show();
      }
    }
    if (saved[11].logicalOr(false)) showOrHide(s[B::oRendSzov], true);
    if (saved[12].logicalOr(false)) showOrHide(s[B::oRendButton], true);
    s[B::nHScrollUnit] = saved[13];
    navInstall(s, Value::array(std::move(blocks)));
    if (grid && savedColours && savedColours->isArray()) {
      const auto& colours = savedColours->asArray()->items;
      for (int i = 1; i <= grid->colCount() && i <= static_cast<int>(colours.size()); ++i)
        if (!rt::isEmpty(colours[static_cast<size_t>(i - 1)]))
          setHeadingBG(*grid->getColumn(i), static_cast<long>(colours[static_cast<size_t>(i - 1)].asNumber()));
    }
    return {};
  }

  // The state is saved before anything changes.
  const Value nav = navArray(s);
  std::vector<Value> saved(15);
  saved[0] = s[B::cWBFileNev];
  for (auto [at, which] : kSavedBlocks) saved[static_cast<size_t>(at - 1)] = nav.asArray()->items[static_cast<size_t>(which - 1)];
  saved[8] = s[B::bFilter];
  saved[9] = s[B::aNavigBlk];
  saved[13] = s[B::nHScrollUnit];

  const bool rows = list.isArray() && !list.asArray()->items.empty();
  if (rows) {
    if (!s[B::cWBFileNev].isArray() || rt::isEmpty(intersect)) {
      s[B::cWBFileNev] = list;
    } else {
      std::unordered_set<double> current;
      for (const Value& r : s[B::cWBFileNev].asArray()->items) current.insert(r.numberOr(0));
      std::vector<Value> kept;
      for (const Value& r : list.asArray()->items)
        if (current.count(r.numberOr(0))) kept.push_back(r);
      if (kept.empty()) {
        util::callIfExists("MMG", {Value(2)});
      } else {
        if (table::WorkArea* a = table::workAreas().area(s.num(B::nFile))) a->goTo(static_cast<uint32_t>(kept[0].asNumber()));
        s[B::cWBFileNev] = Value::array(std::move(kept));
      }
    }
    s[B::nHScrollUnit] = HSUNITCALC(s[B::cWBFileNev]);
    Value blocks = rowListBlocks(s);
    // posBlock and phyPosBlock are one block, as in the generator's row-list mode.
    navInstall(s, blocks);
    s[B::nRow] = 1;
    if (startRecord.isNumeric()) {
      const auto& items = s[B::cWBFileNev].asArray()->items;
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i].numberOr(0) == startRecord.asNumber()) {
          s[B::nRow] = Value(static_cast<int>(i + 1));
          if (table::WorkArea* a = table::workAreas().area(s.num(B::nFile))) a->goTo(static_cast<uint32_t>(startRecord.asNumber()));
          break;
        }
    }
    if (s[B::oRendKeres].isObject()) {
      saved[10] = visibleOf(s[B::oRendKeres]);
      saved[11] = visibleOf(s[B::oRendSzov]);
      saved[12] = visibleOf(s[B::oRendButton]);
      for (auto v : {B::oRendKeres, B::oRendSzov, B::oRendButton}) showOrHide(s[v], false);
    }
    if (grid && savedColours) {
      std::vector<Value> colours;
      for (int i = 1; i <= grid->colCount(); ++i) {
        colours.emplace_back(headingBG(*grid->getColumn(i)));
        setHeadingBG(*grid->getColumn(i), -31);
      }
      *savedColours = Value::array(std::move(colours));
    }
  } else {
    // No condition: every record is accepted.
    const Value keres = condition.isBlock() ? condition : blockOf([](Args) { return Value(true); });
    s[B::bFilter] = keres;
    std::weak_ptr<BrowseData> weak = d;
    auto self = [weak]() { return Value(rt::ObjectPtr(weak.lock())); };
    std::vector<Value> blocks = nav.asArray()->items;
    auto set = [&](int i, Value v) { blocks[static_cast<size_t>(i - 1)] = std::move(v); };
    set(kSkip, blockOf([self](Args a) {
      const int area = table::workAreas().current();
      table::WorkArea* w = table::workAreas().area(area);
      return util::callIfExists("FSKIPPER", {a[1], self(), Value(w ? w->order() : 0)});
    }));
    set(kGoTop, blockOf([keres, weak](Args) {
      auto st = weak.lock();
      return st ? util::callIfExists("FGOTOP", {keres, (*st)[B::nDBWork]}) : Value();
    }));
    set(kGoBottom, blockOf([keres, weak](Args) {
      auto st = weak.lock();
      return st ? util::callIfExists("FGOBOTTOM", {keres, (*st)[B::nDBWork]}) : Value();
    }));
    set(kGoPos, blockOf([keres, weak](Args a) {
      auto st = weak.lock();
      if (!st) return Value();
      goRelativePosition(st->num(B::nDBWork), a[1].numberOr(0) * 100 / (*st)[B::nHScrollUnit].numberOr(5));
      return util::callIfExists("FGOPOS", {keres, (*st)[B::nDBWork], a[1]});
    }));
    navInstall(s, Value::array(std::move(blocks)));
  }
  return Value::array(std::move(saved));
}

VAB_REGISTER(browse_limit) {
  rt::registerFunction("SETLIMITED", [](Args a) {
    Value colours = a[7];
    Value r = SETLIMITED(a[1], a[2], a[3], a[4], a[5], a[6], &colours);
    if (a.count() >= 7) a.ref(7) = colours;
    return r;
  }, 0, 7);
}

}  // namespace vab::browse
