// What the online report tells the clerk. A send the clerk started (a key of a screen) may stop
// at a box; the background task waits for nobody: there the same words become a notice that does
// not block, shown at once in the main window's status line and kept for the report's screens,
// beside the log row that every failed exchange leaves.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/clock.h"

namespace vab::tax {

// Sets a flag of the current task for the scope's life, and puts back what it was.
class TaskFlagScope {
 public:
  explicit TaskFlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~TaskFlagScope() { flag_ = before_; }
  TaskFlagScope(const TaskFlagScope&) = delete;
  TaskFlagScope& operator=(const TaskFlagScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

// The current task is the unattended background report while one of these lives.
struct UnattendedReport : TaskFlagScope {
  UnattendedReport();
};
bool unattendedReport();

struct Notice {
  std::string invoice;  // the invoice it is about ("" none)
  std::string text;     // one line
  rt::clock::TimePoint at;
};

// A notice of invoice `invoice`: the status line shows "<invoice>: <text>" (the text alone when
// it names the invoice; line breaks and "|" made blanks) and the notice is kept (the latest 200).
void notice(const std::string& invoice, const std::string& text);
std::vector<Notice> notices();
void clearNotices();

// The message box (RMESSAGEBOX: title, text) where a clerk sent; a notice in the background.
void tellClerk(const std::string& invoice, const std::string& title, const std::string& text);
// The plain message box (MESSAGEBOX) where a clerk sent; a notice in the background.
void tellClerkPlain(const std::string& invoice, const std::string& text);
// The read-only text window of an answer's errors (MEDIT, rows 4 to 19) where a clerk sent; a
// notice in the background.
void showClerkErrors(const std::string& invoice, const std::string& title, const std::string& text);

}  // namespace vab::tax
