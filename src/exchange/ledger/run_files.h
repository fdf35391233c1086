// The files a ledger run keeps beside the tables: its journal, named for the run, and its lock
// file, held while the run lives so that one run goes at a time over all stations and windows.
#pragma once

#include <string>

namespace vab::ledger {

// The run's file `name` in the task's data directory.
std::string runFile(const char* name);

// The lock file `name` beside the tables, taken when made; a run that finds it held by another
// station (or window) does not go on.
class RunLock {
 public:
  explicit RunLock(const char* name);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vab::ledger
