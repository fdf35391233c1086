// A head-office station switched off in the middle of a merge: the merge runs in a station of
// its own that dies before one of its writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/branch/import_frame.h"
#include "station_process.h"

namespace vab::testing {

// Runs `merge` in a station of its own that dies before the first write `diesAt` picks (the
// section and the record about to be written); whether it died there rather than ran to the end.
inline bool diesAtWrite(const std::function<bool(const std::string& section, int64_t record)>& diesAt,
                        const std::function<void()>& merge) {
  const pid_t pid = elsewhere([&] {
    branch::import_detail::setWriteHook([&](const std::string& section, int64_t record) {
      if (diesAt(section, record)) ::_exit(0);
    });
    merge();
    return 1;
  });
  return reap(pid) == 0;
}

// The same, dying before the merge's `k`-th write (1 the first).
inline bool diesBeforeWrite(size_t k, const std::function<void()>& merge) {
  size_t n = 0;
  return diesAtWrite([&n, k](const std::string&, int64_t) { return ++n == k; }, merge);
}

}  // namespace vab::testing
