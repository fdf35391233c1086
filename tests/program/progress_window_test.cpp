// The progress window with the program's own window stack: opened over a function thread's
// window, reporting, and closed again, it takes only its own window with it.
#include <gtest/gtest.h>

#include "app/menu/dispatch.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/registry.h"
#include "print/lists/progress.h"

namespace vab {
namespace {

using rt::Value;

TEST(ProgressWindowInTheProgram, ClosesItsOwnWindowAndLeavesTheCallers) {
  gui::test::app();
  auto t = std::make_shared<THREAD_R>();
  std::shared_ptr<gui::Window> caller, progress;
  bool callerAliveAfter = false, progressGoneAfter = false;
  std::string title, countLine;
  t->start([&] {
    const Value plan = Value::array({Value(5), Value(5), Value(15), Value(60), Value(), Value(true), Value(3), Value(1)});
    const Value w = rt::callFunction("ABLAKNYIT", {plan, Value("Hívó")});
    caller = std::dynamic_pointer_cast<gui::Window>(w.asObject());
    MOZIZ(Value("E"), Value("Számlák|2019"), Value(), Value(), Value(20));
    progress = progressWindowsOfThread().back()->window;
    title = progress ? progress->title() : "";
    countLine = progressWindowsOfThread().back()->aStatic.back()->caption();
    MOZIZ(Value::number(20, 0));
    MOZIZ(Value("U"));
    progressGoneAfter = progress && progress->destroyed() && progressWindowsOfThread().empty();
    callerAliveAfter = caller && !caller->destroyed();
    rt::callFunction("ABLAKZAR");
  });
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(t->lastError(), "");
  ASSERT_TRUE(progress);
  EXPECT_NE(progress, caller);
  EXPECT_EQ(title, "Adatok feldolgozása");
  EXPECT_EQ(countLine, "20 db adatsor van");
  EXPECT_TRUE(progressGoneAfter);
  EXPECT_TRUE(callerAliveAfter);
}

}  // namespace
}  // namespace vab
