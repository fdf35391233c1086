#include "app/start/end_of_run.h"

#include <atomic>

#include "app/screen/rootwin.h"
#include "app/start/program.h"
#include "platform/gui/events.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/errorhandler.h"
#include "util/byname.h"

namespace vab {

rt::Task* mainTask();

namespace {

using rt::Value;

std::atomic<bool> gEnding{false};
std::atomic<int> gCode{0};

// Commits and closes every table of a task; area 1 is selected afterwards.
void closeTablesOf(rt::Task& task) {
  rt::TaskScope scope(task);
  table::WorkAreas& areas = table::workAreas();
  for (int n : areas.usedAreas()) {
    if (table::WorkArea* a = areas.area(n)) {
      try {
        a->commit();
      } catch (const rt::RuntimeError&) {
        // A table that cannot be synced is still closed.
      }
    }
  }
  areas.closeAll();
  areas.select(1);
}

}  // namespace

void endProgram(int code) {
  if (gEnding.exchange(true)) return;
  gCode = code;
  setProgramExitCode(code);
  // Function threads first, then the main thread: every table is committed and closed.
  Value threads;
  if (rt::findVar("aThread", threads) && threads.isArray()) {
    for (const Value& t : threads.asArray()->items) {
      if (!t.isObject()) continue;
      if (auto* ft = dynamic_cast<gui::FunctionThread*>(t.asObject().get()))
        if (rt::Task* task = ft->task()) closeTablesOf(*task);
    }
  }
  if (rt::Task* m = mainTask()) closeTablesOf(*m);
  else closeTablesOf(rt::currentTask());
  // The exit block runs once, when the program really ends.
  Value exitBlock;
  if (rt::findVar("bExitProc", exitBlock) && exitBlock.isBlock()) {
    try {
      rt::evalBlock(exitBlock);
    } catch (const rt::RuntimeError&) {
      // The end goes on whatever the exit block met.
    }
  }
  Value bitmaps;
  if (rt::findVar("aTransBmp", bitmaps) && bitmaps.isArray()) {
    for (Value& pair : bitmaps.asArray()->items) {
      if (!pair.isArray()) continue;
      rt::Array& p = *pair.asArray();
      for (int i = 1; i <= 2 && i <= static_cast<int>(p.size()); ++i) {
        if (p.at(i).isObject()) {
          try {
            p.at(i).asObject()->callMethod("destroy", {});
          } catch (const rt::RuntimeError&) {
          }
          p.at(i) = Value();
        }
      }
    }
  }
  if (rt::publics::exists("aThread")) rt::publics::set("aThread", Value());
  if (rt::publics::exists("aTransBmp")) rt::publics::set("aTransBmp", Value());
  if (auto root = ROOTWINDOW()) root->destroy();
  ROOTWINDOW(nullptr);
  if (rt::Task* m = mainTask(); m && m != &rt::currentTask()) {
    gui::postEvent(*m, gui::Event{gui::ev::None, {}, {}, nullptr});
    // A function thread that asked for the end does no more work on the closed tables.
    if (gui::inFiber()) gui::waitUntil([] { return false; });
  }
}

bool programEnding() { return gEnding; }
int endExitCode() { return gCode; }

void endOfRun() {
  Value session = rt::publics::get("oSession");
  if (session.isObject()) {
    try {
      session.asObject()->callMethod("Disconnect", {});
    } catch (const rt::RuntimeError&) {
    }
  }
  if (rt::publics::get("lVerzValt").logicalOr(false)) VERZSAV(VERZIO());
}

namespace end_detail {
void reset() {
  gEnding = false;
  gCode = 0;
}
}  // namespace end_detail

}  // namespace vab
