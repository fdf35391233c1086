// A routine that may run in one function thread only: a second thread running it is told so
// and refused, while the first thread's window stays open.
#include <gtest/gtest.h>

#include "platform/rt/task.h"
#include "ui/msgbox.h"
#include "ui_test_support.h"
#include "util/callstack.h"

namespace vab {
namespace {

using rt::Value;

TEST(SingleInstanceRoutineTest, SecondThreadIsRefused) {
  gui::test::app();
  bool first = false;
  auto a = gui::test::startThread([&] {
    VAB_PROC("BSZKARB");
    first = CSAK1PROC(Value("BSZKARB"));
    RMESSAGEBOX({}, {}, Value("első ablak"));
  });
  auto window = gui::test::waitWindow(*a);
  ASSERT_TRUE(window);
  EXPECT_TRUE(first);

  Value second;
  auto seen = testing::runInThreadAnsweringBoxes([&] {
    VAB_PROC("BSZKARB");
    second = Value(CSAK1PROC(Value("BSZKARB")));
  });
  EXPECT_FALSE(second.logicalOr(true));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].lines, std::vector<std::string>{"Az adott funkcióból csak egy példány lehet aktív !"});
  EXPECT_TRUE(a->running());
  EXPECT_TRUE(window->isVisible());

  // The main thread counts as thread 1.
  VAB_PROC("BSZKARB");
  Value third;
  testing::runInThreadAnsweringBoxes([&] {
    VAB_PROC("MASIK");
    third = Value(CSAK1PROC(Value("BSZKARB")));
  });
  EXPECT_FALSE(third.logicalOr(true));
  gui::test::answer(*a, "O");
  EXPECT_TRUE(gui::test::waitThreadEnd(*a));
}

}  // namespace
}  // namespace vab
