// State that the application keeps per task, beside what the runtime, the table engine and the
// GUI layer keep there: each module asks for its own part by type, made on first use in the
// current task's application slot, and released when the task ends. A function thread therefore
// never sees another's part, and two threads doing the same work at once keep apart.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include "platform/rt/task.h"

namespace vab::report {

struct TaskParts : rt::TaskSlot {
  std::map<std::type_index, std::shared_ptr<void>> parts;
};

// The current task's part of type T (default constructed on first use). The reference holds
// while the task runs; only the task's own code touches it.
template <class T>
T& taskPart() {
  rt::Task& t = rt::currentTask();
  if (!t.appSlot) t.appSlot = std::make_unique<TaskParts>();
  auto& parts = static_cast<TaskParts&>(*t.appSlot).parts;
  auto& p = parts[std::type_index(typeid(T))];
  if (!p) p = std::make_shared<T>();
  return *static_cast<T*>(p.get());
}

}  // namespace vab::report
