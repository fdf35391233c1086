// Tasks: the main thread, each function thread (a fiber of the GUI layer) and each background
// OS thread run as one task. A task owns its PRIVATE variables, SET values, call stack and error
// block; the table engine and the GUI layer attach their own state through slots.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::rt {

// The SET values of one task, with the defaults the start-up sets.
struct Settings {
  bool exact = false;                  // SET EXACT
  std::string dateFormat = "yyyy.mm.dd";  // SET DATE FORMAT
  int epoch = 1920;                    // SET EPOCH
  int decimals = 2;                    // SET DECIMALS
  bool deleted = true;                 // SET DELETED (hide deleted records)
  bool softSeek = false;               // SET SOFTSEEK
  bool century = true;                 // SET CENTURY
  bool fixed = false;                  // SET FIXED
  std::string device = "SCREEN";       // SET DEVICE: "SCREEN", or "PRINTER" while output goes to the printer
  bool insert = false;                 // SET(29): entry fields insert (true) or overstrike typed characters
  bool wrap = false;                   // SET(35): menus wrap around from the last choice to the first
};

// One entry of the call stack: routine name and current line.
struct CallFrame {
  const char* name;
  int line;
};

// One PRIVATE variable on a task's private stack.
struct PrivateVar {
  std::string name;  // upper case
  Value value;
};

// Base of the state the table engine or the GUI layer attaches to a task.
struct TaskSlot {
  virtual ~TaskSlot() = default;
};

class Task {
 public:
  explicit Task(std::string name = "main");
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  const std::string& name() const { return name_; }
  int id() const { return id_; }

  // The task's work is over (its function returned or failed): the task-end hooks run once,
  // with the task current. The destructor ends a task that was not ended.
  void end();

  Settings settings;
  std::vector<CallFrame> callStack;
  // Searched from the back. A deque, so that a variable declared by a routine stays where it is
  // while its callees declare their own (callers keep the reference `declare` hands back).
  std::deque<PrivateVar> privates;
  Value errorBlock;                  // the current ERRORBLOCK(), NIL when none
  // Texts run through "&" inside one another: how many, and their nesting added up (the guard
  // against a text that runs itself; it lives here because each fiber has its own stack).
  int macroLevels = 0;
  int macroNesting = 0;
  // PCOUNT() inside a compiled block: the arguments the innermost running block was given.
  int blockArgCount = 0;
  // What the restricted evaluation running on this task may still allocate and how many steps
  // it may still take (macro.h); off outside one.
  struct EvalBudget {
    bool on = false;
    size_t bytes = 0;
    uint64_t steps = 0;
  } budget;

  // Slots: work areas (table engine), windows and events (GUI layer), anything else.
  std::unique_ptr<TaskSlot> tableSlot;
  std::unique_ptr<TaskSlot> guiSlot;
  std::unique_ptr<TaskSlot> appSlot;

 private:
  std::string name_;
  int id_;
  bool ended_ = false;
};

// Task-end hooks: state that a module keeps per task id registers a hook that drops the task's
// part; it runs when the task ends (Task::end), never earlier. Returns an id for removeTaskEndHook.
// rt::PerTask (per_task.h) is such state ready-made.
int addTaskEndHook(std::function<void(int taskId)> hook);
void removeTaskEndHook(int hookId);

// The error block every new task starts with; the error system sets it once at start-up, so
// function threads and background threads get the same handler as the main thread.
void setStartErrorBlock(const Value& block);
Value startErrorBlock();

// The task running on this OS thread (or fiber). Every OS thread starts with a task of its own,
// made on first use; the GUI layer swaps it when it switches fibers.
Task& currentTask();
// Makes `t` current on this OS thread and returns the previous one (one pointer swap).
Task* setCurrentTask(Task* t);

// Makes a task current for a scope and restores the previous one.
class TaskScope {
 public:
  explicit TaskScope(Task& t) : prev_(setCurrentTask(&t)) {}
  ~TaskScope() { setCurrentTask(prev_); }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

 private:
  Task* prev_;
};

// Pushes a routine on the current task's call stack for the scope.
class ProcFrame {
 public:
  explicit ProcFrame(const char* name, int line = 0);
  ~ProcFrame();
  ProcFrame(const ProcFrame&) = delete;
  ProcFrame& operator=(const ProcFrame&) = delete;
  void setLine(int line);

 private:
  Task* task_;
  size_t depth_;
};

// Enters a routine: VAB_PROC("DBSELECT");
#define VAB_PROC(name) ::vab::rt::ProcFrame vab_proc_frame_(name, __LINE__)
// Updates the current line of the routine (optional, for the error log).
#define VAB_LINE() vab_proc_frame_.setLine(__LINE__)

// Waits `ms` milliseconds in the current task (lock retries, pauses). A layer that runs tasks
// as fibers installs a hook so the wait lets the other tasks run; without one it sleeps.
void taskSleep(int ms);
void setTaskSleepHook(void (*hook)(int ms));

// PROCNAME(n) / PROCLINE(n): n = 0 is the innermost routine. Empty / 0 beyond the stack.
std::string procName(int level = 0);
int procLine(int level = 0);

}  // namespace vab::rt
