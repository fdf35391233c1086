// A table kept open for a run of many reads, for the routines that walk many invoices and read
// their settlement: a list, an offer, the expected cash flow.
#pragma once

#include <string>

namespace vab::finance::settle {

// A table kept open for a run of many reads (an offer, a list of invoices): opened when the task
// has it closed and closed again when the run ends, so that the read visits inside find it open
// instead of opening and closing it for every invoice, and the run still leaves the task's work
// areas as it found them. The current work area stays as it was.
class RunOpen {
 public:
  explicit RunOpen(const char* desc);
  ~RunOpen();
  RunOpen(const RunOpen&) = delete;
  RunOpen& operator=(const RunOpen&) = delete;

 private:
  std::string alias_;
};

}  // namespace vab::finance::settle
