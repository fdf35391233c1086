// Per-task state of the GUI layer (kept in the task's GUI slot). Internal to the layer.
#pragma once

#include <deque>
#include <functional>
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

// An entry of a task's queue: an event, or work of the layer (postWork) that nextEvent runs in
// the task and never hands out.
struct QueueEntry {
  Event event;
  std::function<void()> work;
};

struct GuiTaskState : rt::TaskSlot {
  explicit GuiTaskState(rt::Task& t);
  ~GuiTaskState() override;

  std::shared_ptr<TaskLink> link;
  int taskId;
  std::deque<QueueEntry> queue;
  std::map<int, rt::Value> handlers;  // set-event handlers by code
  std::map<int, rt::Value> hotKeys;   // the runtime's key table (classic codes)
  std::vector<std::shared_ptr<Window>> windows;  // open windows, oldest first
  Fiber* fiber = nullptr;  // the fiber running this task, if any
  int lastKey = 0;         // the last key taken from the queue (LASTKEY)
  bool readingInput = false;  // waiting long or without limit for an event (its loop reads)
};

// The task with this number while it has a GUI state; null otherwise. GUI thread only: the
// answer holds until the GUI thread runs a task's end.
rt::Task* liveTask(int taskId);

// The GUI state of a task, made on first use.
GuiTaskState& guiState(rt::Task& t);
// Null when the task has none yet.
GuiTaskState* guiStateIf(const rt::Task& t);
// Runs the block of timer `id` (the ev::Timer events carry the id in mp1).
void runTimerEvent(int id);
// A tick of timer `id` left the queue (taken by a loop, or dropped): the timer may post the
// next one.
void timerTickLeftQueue(int id);

}  // namespace vab::gui
