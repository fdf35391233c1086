// The function thread object a task runs for, reachable from areas below the GUI layer.
#pragma once

#include <memory>

#include "platform/rt/task.h"

namespace vab::rt {

// The GUI layer names the thread object when it starts a function thread's fiber; the main task
// and background threads have none. Lower areas read the thread's members (its data path, its
// database session) through it without knowing the GUI layer.
void setThreadObject(const Task& task, const std::weak_ptr<Object>& thread);
// The current task's thread object, null when it has none (or the object is gone).
ObjectPtr threadObject();

}  // namespace vab::rt
