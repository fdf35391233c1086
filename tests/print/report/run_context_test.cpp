#include "print/report/run_context.h"

#include "print/job/list_helpers.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>

namespace vab::report {
namespace {

TEST(ReportRunContext, TwoThreadsListingAtOnceKeepTheirOwnState) {
  std::barrier sync(2);
  std::string seen[2];
  int levels[2] = {0, 0};
  auto list = [&](int i) {
    ReportRun run;
    run.ctx().layout.cHeadLine1 = "list " + std::to_string(i);
    run.ctx().keys.nKeyLevels = i + 1;
    listState().cColSep = i ? ";" : "\t";
    sync.arrive_and_wait();  // both runs are set up before either reads
    seen[i] = reportContext().layout.cHeadLine1 + listState().cColSep;
    levels[i] = reportContext().keys.nKeyLevels;
    sync.arrive_and_wait();
  };
  std::thread a(list, 0), b(list, 1);
  a.join();
  b.join();
  EXPECT_EQ(seen[0], "list 0\t");
  EXPECT_EQ(seen[1], "list 1;");
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[1], 2);
}

TEST(ReportRunContext, NestedRunGetsFreshStateAndGivesTheOuterBack) {
  std::thread([] {
    {
      ReportRun outer;
      outer.ctx().layout.cHeadLine1 = "outer";
      outer.ctx().keys.nKeyLevels = 2;
      {
        ReportRun inner;
        EXPECT_EQ(inner.ctx().layout.cHeadLine1, "");
        EXPECT_EQ(inner.ctx().keys.nKeyLevels, 0);
        inner.ctx().layout.cHeadLine1 = "inner";
      }
      EXPECT_EQ(reportContext().layout.cHeadLine1, "outer");
      EXPECT_EQ(reportContext().keys.nKeyLevels, 2);
    }
    // The last list's layout stays readable after it ended; the next list starts fresh.
    EXPECT_EQ(reportContext().layout.cHeadLine1, "outer");
    ReportRun next;
    EXPECT_EQ(next.ctx().layout.cHeadLine1, "");
  }).join();
}

}  // namespace
}  // namespace vab::report

namespace vab::report {
namespace {

TEST(ReportRunContext, SumAccessorReadsTheCallingTasksTotals) {
  std::barrier sync(2);
  double seen[2] = {0, 0};
  auto list = [&](int i) {
    ReportRun run;
    // One sum column with a grand total and one level: 10 / 20 in one thread, 30 / 40 in the other.
    run.ctx().keys.nKeyLevels = 0;
    run.ctx().layout.aColSums =
        rt::Value::array({rt::Value::array({rt::Value(10 + 20 * i), rt::Value(20 + 20 * i)})});
    setSumLevel(2);
    sync.arrive_and_wait();
    seen[i] = LSTSUMARRAY(rt::Value(1)).asNumber();
    sync.arrive_and_wait();
  };
  std::thread a(list, 0), b(list, 1);
  a.join();
  b.join();
  EXPECT_EQ(seen[0], 20);
  EXPECT_EQ(seen[1], 40);
}

}  // namespace
}  // namespace vab::report
