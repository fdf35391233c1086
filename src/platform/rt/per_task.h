// State each task keeps apart from the others, as a ready-made user of the task-end hooks.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "platform/rt/task.h"

namespace vab::rt {

// State each task keeps apart from the others: made on first use, dropped when its task ends.
// A reference handed out stays valid while its task runs, whatever other tasks start or end
// meanwhile (map nodes do not move), so a routine may hold it across waits.
template <class T>
class PerTask {
 public:
  PerTask() : hook_(addTaskEndHook([this](int id) { drop(id); })) {}
  ~PerTask() { removeTaskEndHook(hook_); }
  PerTask(const PerTask&) = delete;
  PerTask& operator=(const PerTask&) = delete;

  // The current task's part.
  T& mine() { return of(currentTask().id()); }
  // The part of task `id`, made when missing.
  T& of(int id) {
    std::lock_guard lk(mu_);
    return map_[id];
  }
  // The part of task `id`, or nullptr.
  T* find(int id) {
    std::lock_guard lk(mu_);
    auto it = map_.find(id);
    return it == map_.end() ? nullptr : &it->second;
  }
  void drop(int id) {
    [[maybe_unused]] T gone;  // destroyed outside the lock: a part's destructor may reach other per-task state
    {
      std::lock_guard lk(mu_);
      auto it = map_.find(id);
      if (it == map_.end()) return;
      gone = std::move(it->second);
      map_.erase(it);
    }
  }
  size_t size() {
    std::lock_guard lk(mu_);
    return map_.size();
  }
  // Forgets every task's part (tests).
  void clear() {
    std::map<int, T> gone;
    std::lock_guard lk(mu_);
    gone.swap(map_);
  }
  // Runs `fn` on each part under the lock (rare walks over every task).
  template <class F>
  void forEach(F&& fn) {
    std::lock_guard lk(mu_);
    for (auto& [id, part] : map_) fn(id, part);
  }

 private:
  std::mutex mu_;
  std::map<int, T> map_;
  int hook_;
};

}  // namespace vab::rt
