// The environment for this test program started again as a child that runs the tests of its own
// filter: the parent's, less what would choose or report the parent's tests. A share of a split
// run (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) would keep the child's few tests out of every share
// but the first, and the parent's report file is the parent's.
#pragma once

#include <QProcessEnvironment>

namespace vab::testing {

inline QProcessEnvironment childTestEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                           "GTEST_FILTER"})
    env.remove(name);
  return env;
}

}  // namespace vab::testing
