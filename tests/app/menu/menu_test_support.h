// What the menu tests share: a data directory seen by the function threads too, the message box
// replaced by a recorder, and the module-wide state of the menu system fresh around each test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/hotkeys.h"
#include "app/menu/loglists.h"
#include "app/menu/menutable.h"
#include "app/menu/proclog.h"
#include "app/app_test_support.h"
#include "platform/gui/menu.h"
#include "platform/rt/files.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"

namespace vab::testing {

// Opens a fixture table of a test in a free work area of the current task; returns the area.
inline int openFixture(const std::string& path, const char* alias) {
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  table::WorkAreas& areas = table::workAreas();
  return areas.use(spec, areas.freeArea());
}

class MenuTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    useDataDir("menu");
    rt::setDefaultDataDir(dir_.string());
    resetMenu();
    if (const rt::FunctionInfo* f = rt::findFunction("RMESSAGEBOX")) savedBox_ = *f;
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      return rt::Value(boxAnswer);
    }, 0, 8);
  }
  void TearDown() override {
    // Function threads still waiting are let go before the windows and tables go.
    release = true;
    gui::test::pumpUntil([this] {
      for (auto& t : threads())
        if (t->running()) return false;
      return true;
    }, 3000);
    table::workAreas().closeAll();  // what a test left open in the main task
    if (savedBox_.fn) rt::registerFunction(savedBox_);
    // Test functions go; a program function one stood in for comes back with its flags.
    for (auto it = extraFunctions_.rbegin(); it != extraFunctions_.rend(); ++it) rt::unregisterFunction(*it);
    for (const rt::FunctionInfo& f : replaced_) rt::registerFunction(f);
    extraFunctions_.clear();
    replaced_.clear();
    resetMenu();
    rt::setDefaultDataDir("");
    ShellTest::TearDown();
  }
  static void resetMenu() {
    proclog_detail::reset();
    dispatch_detail::reset();
    hotkeys_detail::reset();
    menutable_detail::reset();
    loglists_detail::reset();
  }
  // A test function that menu rows may start (an entry point), removed after the test; a
  // program function of that name comes back.
  void define(const std::string& name, rt::NativeFn fn) {
    const bool first = std::none_of(extraFunctions_.begin(), extraFunctions_.end(),
                                    [&](const std::string& n) { return rt::upperName(n) == rt::upperName(name); });
    if (const rt::FunctionInfo* f = rt::findFunction(name); f && first) replaced_.push_back(*f);
    rt::registerEntryPoint(name, std::move(fn));
    extraFunctions_.push_back(name);
  }
  std::vector<std::shared_ptr<THREAD_R>> threads() {
    std::vector<std::shared_ptr<THREAD_R>> out;
    const rt::Value reg = rt::publics::get("aThread");
    if (reg.isArray())
      for (const rt::Value& v : reg.asArray()->items)
        if (auto t = std::dynamic_pointer_cast<THREAD_R>(v.isObject() ? v.asObject() : nullptr)) out.push_back(t);
    return out;
  }
  // The processing log with its six fields.
  void makeLog() {
    table::createTable((dir_ / "FELDNAPL.DBF").string(), {{"FELHASZN", 'C', 20, 0},
                                                          {"DATUM", 'D', 8, 0},
                                                          {"KEZDIDO", 'C', 8, 0},
                                                          {"BEFIDO", 'C', 8, 0},
                                                          {"FELDOLG", 'C', 60, 0},
                                                          {"MEGJ", 'C', 40, 0}});
  }
  // The log's rows as "field1|...|field6" texts.
  std::vector<std::vector<std::string>> logRows() {
    std::vector<std::vector<std::string>> rows;
    table::WorkAreas& areas = table::workAreas();
    const int back = areas.current();
    const int n = openFixture((dir_ / "FELDNAPL.DBF").string(), "LOGREAD");
    table::WorkArea* w = areas.area(n);
    for (uint32_t r = 1; r <= w->lastRec(); ++r) {
      w->goTo(r);
      std::vector<std::string> row;
      for (int f = 1; f <= w->fieldCount(); ++f) {
        const rt::Value v = w->fieldGet(f);
        row.push_back(v.isDate() ? v.asDate().dtos() : std::string(rt::rtrim(v.stringOr(""))));
      }
      rows.push_back(row);
    }
    areas.close(n);
    areas.select(back);
    return rows;
  }

  std::vector<std::string> boxes;  // "title|text" of each message box
  std::string boxAnswer = "O";
  bool release = false;  // lets the waiting test functions return

 private:
  rt::FunctionInfo savedBox_;
  std::vector<std::string> extraFunctions_;
  std::vector<rt::FunctionInfo> replaced_;  // program functions a test function stands in for
};

}  // namespace vab::testing
