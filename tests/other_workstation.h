// A second workstation for tests: a child process that takes something of a shared table (opens
// it, locks a record or the file), tells whether it got it, and holds it until the test lets it
// go. The child is let go and reaped however the test ends.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/table/table.h"

namespace vab::testing {

class OtherWorkstation {
 public:
  // What the other workstation keeps of a table it opens.
  enum class Holds { Open, Record, File };

  // Runs `take` in a child process; the child holds what it took until release().
  explicit OtherWorkstation(const std::function<bool()>& take) {
    if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::close(done_[1]);
      char c = 'F';
      try {
        c = take() ? 'T' : 'F';
      } catch (...) {
      }
      (void)!::write(ready_[1], &c, 1);
      (void)!::read(done_[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready_[1]);
    ::close(done_[0]);
    ready_[1] = done_[0] = -1;
    char c = 0;
    if (pid_ > 0 && ::read(ready_[0], &c, 1) == 1) took_ = c == 'T';
  }

  // Opens `file` in a work area of its own and, as asked, locks record `record` or the file.
  OtherWorkstation(const std::filesystem::path& file, Holds holds, uint32_t record = 1)
      : OtherWorkstation([file, holds, record] {
          table::OpenSpec spec;
          spec.file = file.string();
          spec.alias = "OTHER";
          if (!table::workAreas().use(spec)) return false;
          table::WorkArea* wa = table::workAreas().currentArea();
          switch (holds) {
            case Holds::Open:
              return true;
            case Holds::Record:
              return wa->dbrlock(record);
            case Holds::File:
              return wa->flock();
          }
          return false;
        }) {}

  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;
  ~OtherWorkstation() { release(); }

  // Whether the child got what it was to take.
  bool took() const { return took_; }

  // Lets the child go and waits for its end.
  void release() {
    if (done_[1] >= 0) {
      (void)!::write(done_[1], "x", 1);
      ::close(done_[1]);
      done_[1] = -1;
    }
    if (ready_[0] >= 0) {
      ::close(ready_[0]);
      ready_[0] = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  int ready_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool took_ = false;
};

}  // namespace vab::testing
