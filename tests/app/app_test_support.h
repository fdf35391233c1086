// What the shell tests share: a clean program-wide state around each test, a desktop of a known
// size, and a small thread class that keeps its window stack as the menu system's does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/screen/metrics.h"
#include "app/screen/rootwin.h"
#include "app/screen/winstack.h"
#include "app/settings/settings.h"
#include "app/shell/basemenu.h"
#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab::testing {

// A function thread with the members the window layer and the quit read.
class ThreadR : public gui::FunctionThread {
 public:
  std::string className() const override { return "THREAD_R"; }
  rt::Value getMember(std::string_view name) override {
    const std::string n = rt::upperName(name);
    if (n == "OLASTWIN") return oLastWin;
    if (n == "AABLAK") return aAblak;
    return gui::FunctionThread::getMember(name);
  }
  void setMember(std::string_view name, const rt::Value& v) override {
    const std::string n = rt::upperName(name);
    if (n == "OLASTWIN") oLastWin = v;
    else if (n == "AABLAK") aAblak = v;
    else gui::FunctionThread::setMember(name, v);
  }
  rt::Value oLastWin;
  rt::Value aAblak;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    resetAll();
    // Test programs run side by side: none of them is "another running copy" of the others.
    if (const rt::FunctionInfo* f = rt::findFunction("ISAPPRUNNING")) savedCheck_ = *f;
    rt::registerFunction("ISAPPRUNNING", [](rt::Args) { return rt::Value(false); }, 0, 3);
    root_detail::setDesktopSize(gui::Size{1024, 768});
  }
  void TearDown() override {
    if (auto r = ROOTWINDOW()) r->destroy();
    resetAll();
    if (!dir_.empty()) {
      rt::setTaskDataDir("");
      access_detail::resetForTests();
      std::filesystem::remove_all(dir_);
    }
    if (savedCheck_.fn) rt::registerFunction(savedCheck_.name, savedCheck_.fn, savedCheck_.minArgs, savedCheck_.maxArgs);
  }
  rt::FunctionInfo savedCheck_;
  static void resetAll() {
    ROOTWINDOW(nullptr);
    winstack_detail::reset();
    screen_detail::resetCells();
    screen_detail::setLogicalDpi(96);
    settings_detail::reset();
    basemenu_detail::reset();
    end_detail::reset();
    root_detail::setDesktopSize(std::nullopt);
    rt::publics::clearAll();
  }
  // A data directory of the test's own (named after `prefix` and the test), current for the
  // main task, with the access layer's state fresh; removed after the test.
  void useDataDir(const std::string& prefix) {
    dir_ = std::filesystem::temp_directory_path() / ("vab_" + prefix + "_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    rt::setTaskDataDir(dir_.string());
    access_detail::resetForTests();
  }
  std::filesystem::path dir_;

  // A root window at a position and size of our choosing.
  std::shared_ptr<gui::Window> makeRoot(gui::Point pos, gui::Size size) {
    auto w = gui::Window::createDialog("root", pos, size);
    w->show();
    ROOTWINDOW(w);
    return w;
  }
};

}  // namespace vab::testing
