// What the currency stock walks of the bank documents and of the cash desks share: the lock of
// one record added to the caller's while it is written, and the hold that lets one walk per
// account or currency run at a time across the workstations of a data directory.
#pragma once

#include <string>

namespace vab::table {
class WorkArea;
}

namespace vab::finance {

// An answer of the access layer's questions that says go on ("I", "J", "Y", any case).
bool yesAnswer(const std::string& answer);

// The lock of the current record added to the caller's locks: retried for about a second, then
// the access layer's question, again while it is answered yes. `took`: this call took it (and
// so is to give it back); false when the lock was given up on.
bool holdRecord(table::WorkArea& t, bool& took);

// The file of a hold: beside the table of work area `area` (0: the current one), `prefix` and
// the letters and digits of `code`, upper-cased, at most `maxLen` of them (`none` when it has
// none), ".LCK". Nothing a table holds leads the name out of the directory.
std::string walkHoldPath(const std::string& code, int area, const char* prefix, size_t maxLen, const char* none);

// One holder of the file `path` at a time, across the workstations: held from construction to
// destruction; a task that holds it already nests. Waits while another task or station holds it,
// asking the user after a while whether to go on waiting.
class WalkHold {
 public:
  explicit WalkHold(std::string path);
  ~WalkHold();
  WalkHold(const WalkHold&) = delete;
  WalkHold& operator=(const WalkHold&) = delete;
  bool held() const { return held_; }
  // Held through an outer hold of the same task.
  bool nested() const { return nested_; }

 private:
  std::string path_;
  bool held_ = false;
  bool nested_ = false;
};

}  // namespace vab::finance
