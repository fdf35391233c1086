#include "platform/rt/task.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vab::rt {

namespace {
std::atomic<int> nextTaskId{1};
thread_local Task* current = nullptr;
thread_local std::unique_ptr<Task> threadOwnTask;
std::mutex startBlockMu;
Value startBlock;
}  // namespace

void setStartErrorBlock(const Value& block) {
  std::lock_guard lk(startBlockMu);
  startBlock = block;
}
Value startErrorBlock() {
  std::lock_guard lk(startBlockMu);
  return startBlock;
}

namespace {
struct EndHooks {
  std::mutex mu;
  int next = 1;
  std::vector<std::pair<int, std::function<void(int)>>> hooks;
};
EndHooks& endHooks() {
  static EndHooks* h = new EndHooks;  // never destroyed: tasks may end during exit
  return *h;
}
}  // namespace

int addTaskEndHook(std::function<void(int)> hook) {
  EndHooks& h = endHooks();
  std::lock_guard lk(h.mu);
  h.hooks.emplace_back(h.next, std::move(hook));
  return h.next++;
}

void removeTaskEndHook(int hookId) {
  EndHooks& h = endHooks();
  std::lock_guard lk(h.mu);
  std::erase_if(h.hooks, [hookId](const auto& e) { return e.first == hookId; });
}

Task::Task(std::string name) : errorBlock(startErrorBlock()), name_(std::move(name)), id_(nextTaskId++) {}
Task::~Task() {
  // What the slots hold goes first, then the state modules keep by the task's id.
  appSlot.reset();
  guiSlot.reset();
  tableSlot.reset();
  try {
    end();
  } catch (...) {  // a hook that fails must not take the program down with the task
  }
}

void Task::end() {
  if (ended_) return;
  ended_ = true;
  std::vector<std::function<void(int)>> run;
  {
    EndHooks& h = endHooks();
    std::lock_guard lk(h.mu);
    for (auto& e : h.hooks) run.push_back(e.second);
  }
  TaskScope scope(*this);
  for (auto& fn : run) fn(id_);
}

Task& currentTask() {
  if (!current) {
    if (!threadOwnTask) threadOwnTask = std::make_unique<Task>("thread");
    current = threadOwnTask.get();
  }
  return *current;
}

Task* setCurrentTask(Task* t) {
  Task* prev = current;
  current = t;
  return prev;
}

ProcFrame::ProcFrame(const char* name, int line) : task_(&currentTask()) {
  depth_ = task_->callStack.size();
  task_->callStack.push_back({name, line});
}
ProcFrame::~ProcFrame() {
  if (task_->callStack.size() > depth_) task_->callStack.resize(depth_);
}
void ProcFrame::setLine(int line) {
  if (task_->callStack.size() > depth_) task_->callStack[depth_].line = line;
}

namespace {
std::atomic<void (*)(int)> sleepHook{nullptr};
}  // namespace

void taskSleep(int ms) {
  if (auto h = sleepHook.load()) {
    h(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 0 : ms));
}

void setTaskSleepHook(void (*hook)(int ms)) { sleepHook = hook; }

std::string procName(int level) {
  auto& cs = currentTask().callStack;
  if (level < 0 || static_cast<size_t>(level) >= cs.size()) return {};
  return cs[cs.size() - 1 - static_cast<size_t>(level)].name;
}
int procLine(int level) {
  auto& cs = currentTask().callStack;
  if (level < 0 || static_cast<size_t>(level) >= cs.size()) return 0;
  return cs[cs.size() - 1 - static_cast<size_t>(level)].line;
}

}  // namespace vab::rt
