// What the acceptance tests at the program's desk share: a data directory of their own, opened as
// the start-up opens it, the root window with its menu bar and the lists its items open, the
// character printer's port turned into a file, and, when the test ends, all of that put back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "master/prices/decimals.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab::testing {

// What a file holds, byte for byte.
inline std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The cursor of a list moved with `step` (key Up or Down) a row at a time, five rows at the most,
// until the first column of its row reads `value`; whether it does.
inline bool cursorOnto(const std::shared_ptr<gui::BrowseControl>& grid, const std::string& value, int step) {
  gui::Browse& b = grid->browse();
  const auto onIt = [&] { return std::string(rt::alltrim(b.cellText(b.rowPos(), 1))) == value; };
  for (int i = 0; i < 5 && !onIt(); ++i) {
    const int before = b.rowPos();
    gui::test::sendKey(grid, step);
    gui::test::pumpUntil([&] { return b.rowPos() != before || onIt(); }, 2000);
  }
  return onIt();
}

class DeskTest : public ::testing::Test {
 protected:
  // Before the data: the process log, the menu dispatch and the totals' decimals forgotten, the
  // clock at 10:00 of the day, and an empty directory named after `name` for the data.
  void begin(const std::string& name, int year, int month, int day) {
    gui::test::app();
    proclog_detail::reset();
    dispatch_detail::reset();
    prices::detail::forgetTotalsDecimals();
    rt::clock::setFixedLocal(year, month, day, 10);
    dir_ = freshDir(name);
  }

  // The data directory, once made, opened as the start-up opens it: the documents' work files in
  // its "WORK", the site's and the firm's tables described, the help set up.
  void openData() {
    useWorkDir(dir_);
    startIn(dir_);
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    rt::callFunction("HELPSET", {rt::Value(true), rt::Value(0), rt::Value(0)});
  }

  // Printing on a character printer in code page 852, no PDF, its port a file of the data
  // directory: a character print goes into that file, whose name this returns.
  std::string printOnCharacterPrinter() {
    rt::publics::set("SMGrafic", rt::Value(false));
    rt::publics::set("SMPdf", rt::Value(false));
    rt::publics::set("SMPrKod", rt::Value(852));
    const std::string out = (dir_ / "printer.prn").string();
    rt::publics::set("SMPrinter", rt::Value(out));
    if (const rt::FunctionInfo* f = rt::findFunction("SETDEVICEP")) setDevice_ = *f;
    rt::registerFunction("SETDEVICEP", [out](rt::Args) {
      rt::currentTask().settings.device = "PRINTER";
      print::PrinterDevice::setPrintFile(out);
      return rt::Value();
    }, 0, 1);
    return out;
  }

  // The menu item `caption` chosen: the thread it starts, `list` the window titled `title` on top
  // of it ("" any) and `grid` that window's list; a step that fails is reported and leaves what
  // follows it empty.
  FunctionThreadRef listFromMenu(const std::string& caption, const std::string& title, std::shared_ptr<gui::Window>& list,
                                 std::shared_ptr<gui::BrowseControl>& grid) {
    list = nullptr;
    grid = nullptr;
    FunctionThreadRef t = desk_.fromMenu(caption);
    if (!t) return t;
    list = top(t, title);
    if (!list) {
      ADD_FAILURE() << "no list \"" << title << "\": " << onTop(t);
      return t;
    }
    grid = gridOf(*list);
    if (!grid) ADD_FAILURE() << "no grid: " << allTexts(*list);
    return t;
  }

  // `fn` stands in for the routine `name` until the test ends; what stood there is put back then.
  void standIn(const std::string& name, rt::NativeFn fn) {
    const rt::FunctionInfo* was = rt::findFunction(name);
    saved_.push_back({name, was ? std::optional<rt::FunctionInfo>(*was) : std::nullopt});
    rt::registerFunction(name, std::move(fn));
  }

  // The test's own stand-ins put back, once the program's threads have ended.
  virtual void restore() {}

  void TearDown() override {
    desk_.close();
    print::PrinterDevice::close();
    restore();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      rt::unregisterFunction(it->first);
      if (it->second) rt::registerFunction(*it->second);
    }
    saved_.clear();
    if (setDevice_) rt::registerFunction(*setDevice_);
    table::workAreas().closeAll();
    proclog_detail::reset();
    dispatch_detail::reset();
    ::unsetenv("VAB_WORK_DIR");
    rt::clock::setFixed(std::nullopt);
    // The directory gone first, so that the settings read from it come back to their defaults.
    std::filesystem::remove_all(dir_);
    rt::callFunction("TETELAFA", {rt::Value(true)});
    prices::detail::forgetTotalsDecimals();
    rt::callFunction("SETKEREKIT");
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
  }

  std::filesystem::path dir_;
  ProgramDesk desk_;
  std::optional<rt::FunctionInfo> setDevice_;

 private:
  std::vector<std::pair<std::string, std::optional<rt::FunctionInfo>>> saved_;
};

// The number a list cell or footer shows (thousands separators dropped).
inline double shownNumber(const std::string& text) {
  std::string s(rt::alltrim(text));
  std::erase(s, ',');
  return rt::parseNumber(s);
}
// The cells of a list row as the desk texts give it ("a|b|c").
inline std::vector<std::string> cellsOfRow(const std::string& row) {
  std::vector<std::string> out(1);
  for (char c : row)
    if (c == '|') out.emplace_back();
    else out.back() += c;
  return out;
}

}  // namespace vab::testing
