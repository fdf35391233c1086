// Per-task state of the GUI layer (kept in the task's GUI slot). Internal to the layer.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/events.h"
#include "platform/rt/task.h"

namespace vab::gui {

class Window;
class Fiber;

// Controls point at their task through this link, which the task's end clears.
struct TaskLink {
  rt::Task* task = nullptr;
};

struct GuiTaskState : rt::TaskSlot {
  explicit GuiTaskState(rt::Task& t);
  ~GuiTaskState() override;

  std::shared_ptr<TaskLink> link;
  std::deque<Event> queue;
  std::map<int, rt::Value> handlers;  // set-event handlers by code
  std::map<int, rt::Value> hotKeys;   // the runtime's key table (classic codes)
  std::vector<std::shared_ptr<Window>> windows;  // open windows, oldest first
  Fiber* fiber = nullptr;  // the fiber running this task, if any
  int lastKey = 0;         // the last key taken from the queue (LASTKEY)
};

// The GUI state of a task, made on first use.
GuiTaskState& guiState(rt::Task& t);
// Null when the task has none yet.
GuiTaskState* guiStateIf(const rt::Task& t);
// Runs the block of timer `id` (the ev::Timer events carry the id in mp1).
void runTimerEvent(int id);

}  // namespace vab::gui
