#include "platform/rt/thread_object.h"

#include "platform/rt/per_task.h"

namespace vab::rt {

namespace {
PerTask<std::weak_ptr<Object>>& slots() {
  static PerTask<std::weak_ptr<Object>> s;
  return s;
}
}  // namespace

void setThreadObject(const Task& task, const std::weak_ptr<Object>& thread) { slots().of(task.id()) = thread; }

ObjectPtr threadObject() {
  const std::weak_ptr<Object>* w = slots().find(currentTask().id());
  return w ? w->lock() : nullptr;
}

}  // namespace vab::rt
