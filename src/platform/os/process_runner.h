// Outside programs started from an argument vector and waited for. Nothing goes through a
// command interpreter: every argument reaches the program as it is, quotes, "&" and "|" included.
// While the program runs the other windows keep running (the wait yields to them).
#pragma once

#include <string>
#include <vector>

namespace vab::os {

struct RunResult {
  bool started = false;  // the program could be started
  int exitCode = -1;     // its exit code; 128 + the signal's number when a signal ended it
  bool ok() const { return started && exitCode == 0; }
};

// Starts argv[0] (looked for on PATH when it holds no "/") with the other elements as its
// arguments, its standard input empty, and waits until it ends. An exit code of 127 (the
// program could not be executed) counts as not started.
RunResult runAndWait(const std::vector<std::string>& argv);

// The argument vector as a message shows it: the elements joined by blanks, each one that is
// empty or holds a blank or a double quote written in double quotes (its quotes doubled).
std::string commandText(const std::vector<std::string>& argv);

}  // namespace vab::os
