#include "print/report/run_context.h"

#include <memory>

#include "print/job/list_helpers.h"
#include "print/report/task_part.h"

namespace vab::report {

namespace {

struct ReportTaskState {
  ReportContext current;
  ListState list;
  int depth = 0;  // list runs active in the task
};

ReportTaskState& state() { return taskPart<ReportTaskState>(); }

}  // namespace

ReportContext& reportContext() { return state().current; }
ListState& listState() { return state().list; }

struct ReportRun::Saved {
  ReportContext outer;
};

ReportRun::ReportRun() {
  ReportTaskState& s = state();
  if (s.depth > 0) saved_ = std::make_unique<Saved>(Saved{std::move(s.current)});
  s.current = ReportContext{};
  ++s.depth;
}

ReportRun::~ReportRun() {
  ReportTaskState& s = state();
  --s.depth;
  if (saved_) {
    s.current = std::move(saved_->outer);
  }
}

void setSumLevel(int level) {
  ReportContext& c = reportContext();
  c.nSumLevel = rt::Value(level);
  setListTotals(c.layout.aColSums, c.keys.nKeyLevels, level);
}

}  // namespace vab::report
