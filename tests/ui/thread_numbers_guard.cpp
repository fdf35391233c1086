// Linked into the ui test program: each test's function threads are numbered from where they
// would be in a fresh program. Thread numbers only grow, and the single-instance guard looks at
// threads 1 to 10 only, so without this a test run after others that started threads would see
// its threads numbered past the guard's reach.
#include <gtest/gtest.h>

#include "platform/gui/testdriver.h"

namespace {

class ThreadNumbersGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { next_ = vab::gui::test::nextThreadNumber(); }
  void OnTestEnd(const ::testing::TestInfo&) override { vab::gui::test::rewindThreadNumbers(next_); }

  int next_ = 2;
};

[[maybe_unused]] const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadNumbersGuard);
  return true;
}();

}  // namespace
