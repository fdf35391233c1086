// Shared helpers of the browse tests: a clean task and data folder (UtilTest), a numbered test
// table, and a per-thread hot-key table standing in for the menu system's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/columns.h"
#include "ui/browse/navigation.h"
#include "util/util_test_support.h"

namespace vab::testing {

class BrowseTest : public UtilTest {
 protected:
  void SetUp() override {
    UtilTest::SetUp();
    table::setDefaultEngine(table::Engine::DbfNtx);
    provide("SETKEY_R", [this](rt::Args a) {
      const int key = static_cast<int>(a[1].numberOr(0));
      rt::Value prev = hotKeys[key];
      if (a.count() >= 2) {
        if (rt::isEmpty(a[2])) hotKeys.erase(key);
        else hotKeys[key] = a[2];
      }
      return prev;
    });
  }

  // A table NAME of `count` records: field 1 N (its record number unless `values` says), KOD
  // text, LOG logical; an index on `key` when given (made after the records).
  int makeTable(const std::string& name, int count, const std::string& key = {}, int area = 0,
                std::function<double(int)> values = {}) {
    const std::string file = (dir_ / (name + ".DBF")).string();
    table::createTable(file, {{"N", 'N', 10, 0}, {"KOD", 'C', 10, 0}, {"LOG", 'L', 1, 0}, {"AMT", 'N', 12, 5}},
                       table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = file;
    const int n = table::workAreas().use(spec, area);
    table::WorkArea& a = *table::workAreas().area(n);
    for (int i = 1; i <= count; ++i) {
      EXPECT_TRUE(a.append());
      a.fieldPut(1, rt::Value::number(values ? values(i) : static_cast<double>(i), 0));
      a.fieldPut(2, rt::Value("K" + std::to_string(i)));
      a.fieldPut(3, rt::Value(i % 2 == 0));
    }
    a.unlockAll();
    if (!key.empty()) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = (dir_ / (name + "_X")).string();
      ic.keyText = key;
      a.createIndex(ic);
    }
    table::workAreas().select(n);
    a.goTop();
    return n;
  }
  static table::WorkArea& wa(int n) { return *table::workAreas().area(n); }

  void TearDown() override {
    UtilTest::TearDown();
    // Routines replaced for the test are registered again.
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
      if (it->fn) rt::registerFunction(it->name, it->fn, it->minArgs, it->maxArgs, it->pure);
      else rt::unregisterFunction(it->name);
    }
  }
  // Registers a stand-in for the test's length; a routine of that name comes back afterwards.
  void provide(const std::string& name, rt::NativeFn fn, bool pure = false) {
    const rt::FunctionInfo* old = rt::findFunction(name);
    replaced_.push_back(old ? *old : rt::FunctionInfo{name, nullptr});
    rt::registerFunction(name, std::move(fn), 0, -1, pure);
  }

  // A browse window over `area` whose grid shows the given fields (number, heading), with its
  // state object `d`; the thread's table browse (GETKBROWSDATA) is this one.
  void openBrowse(int area, const std::vector<std::pair<int, std::string>>& shown) {
    gui::test::app();
    win = gui::Window::createDialog("t", {0, 0}, {400, 300});
    ctl = gui::makeControl<gui::BrowseControl>(win->drawingArea(), {0, 40}, {400, 250});
    std::vector<rt::Value> specs;
    for (const auto& s : shown) specs.emplace_back(s.first);
    d = std::make_shared<browse::BrowseData>();
    d->Create(rt::Value(), rt::Value(area), rt::Value(), rt::Value::array(specs), rt::Value());
    (*d)[browse::BrowseData::oBrowse] = rt::Value(rt::ObjectPtr(ctl));
    for (const auto& [field, heading] : shown) {
      auto c = browse::newColumn(false);
      c->column()->heading = heading;
      const int f = field;
      c->column()->dataBlock = rt::CodeBlock::fromFunction([area, f](rt::Args) { return wa(area).fieldGet(f); });
      c->adopt(ctl->browse().addColumn(*c->column()), ctl->browse());
      c->xFldSpec = rt::Value(f);
      columns.push_back(rt::Value(rt::ObjectPtr(c)));
    }
    browse::navBuild(*d, area, rt::Value(), rt::Value());
    provide("GETKBROWSDATA", [this](rt::Args) { return rt::Value(rt::ObjectPtr(d)); });
  }

  // The font cell of the bar tests: 16 pixels high, 7 wide; `newerWindows` answers LUJWINDOWS.
  void provideFontMetrics() {
    gui::test::app();
    provide("DEF_FONTHEIGHT", [](rt::Args) { return rt::Value(16); });
    provide("DEF_FONTWIDTH", [](rt::Args) { return rt::Value(7); });
    provide("LUJWINDOWS", [this](rt::Args) { return rt::Value(newerWindows); });
  }

  std::map<int, rt::Value> hotKeys;
  bool newerWindows = false;
  std::shared_ptr<gui::Window> win;
  std::shared_ptr<gui::BrowseControl> ctl;
  std::shared_ptr<browse::BrowseData> d;
  std::vector<rt::Value> columns;

 private:
  std::vector<rt::FunctionInfo> replaced_;
};

inline rt::Value blk(std::function<rt::Value(rt::Args)> fn) { return rt::Value(rt::CodeBlock::fromFunction(std::move(fn))); }
inline rt::Value arr(std::vector<rt::Value> v) { return rt::Value::array(std::move(v)); }

}  // namespace vab::testing
