// The application's root window for tests that drive real screens in a function thread, and the
// closing that leaves nothing open behind them: the thread sent Esc until it has left (five tries)
// and the root window gone. A fixture inherits it beside its base.
#pragma once

#include <memory>

#include "app/menu/dispatch.h"
#include "app/screen/rootwin.h"
#include "platform/gui/events.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"

namespace vab::testing {

struct ScreenRoot {
  std::shared_ptr<gui::Window> root_;
  std::shared_ptr<THREAD_R> thread_;

  void openRoot() {
    root_ = gui::Window::createDialog("VAB", {0, 0}, {1000, 700});
    root_->show();
    ROOTWINDOW(root_);
  }
  void closeScreens() {
    for (int i = 0; thread_ && thread_->running() && i < 5; ++i) {
      gui::test::sendKey(*thread_, gui::key::Esc);
      gui::test::pump(50);
    }
    if (root_) root_->destroy();
    ROOTWINDOW(nullptr);
  }
};

}  // namespace vab::testing
