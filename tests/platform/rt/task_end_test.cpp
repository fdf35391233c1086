// State kept per task: made on first use, dropped when its task ends and not before, however
// many other tasks come and go meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/per_task.h"
#include "platform/rt/task.h"

namespace vab::rt {
namespace {

TEST(TaskEnd, PartsLiveExactlyAsLongAsTheirTask) {
  PerTask<std::vector<std::string>> parts;
  auto holder = std::make_unique<Task>("holder");
  std::vector<std::string>* held = nullptr;
  {
    TaskScope in(*holder);
    held = &parts.mine();
    held->push_back("kept");
  }
  for (int i = 0; i < 300; ++i) {
    Task t("passing");
    TaskScope in(t);
    parts.mine().push_back("x");
    EXPECT_EQ(parts.mine().size(), 1u);  // each task starts from nothing
  }
  // The passing tasks took theirs along; the holder's is where it was.
  EXPECT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts.find(holder->id()), held);
  EXPECT_EQ(held->front(), "kept");

  const int id = holder->id();
  int endedWith = 0;
  const int hook = addTaskEndHook([&](int task) {
    if (task == id) endedWith = currentTask().id();
  });
  holder->end();
  EXPECT_EQ(endedWith, id) << "the hooks run with the ending task current";
  EXPECT_EQ(parts.find(id), nullptr);
  holder->end();  // once only
  holder.reset();
  removeTaskEndHook(hook);
  EXPECT_EQ(parts.size(), 0u);
}

}  // namespace
}  // namespace vab::rt
