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

// Starts argv[0] with the other elements as its arguments, its standard input empty, and waits
// until it ends. A name without "/" is looked for in the program folder and the system's own
// program folders (/usr/local/bin, /usr/bin, /bin), never on PATH, which may name "." or a
// shared folder. The program runs in childWorkingDir(). An exit code of 127 (the program could
// not be executed) counts as not started.
RunResult runAndWait(const std::vector<std::string>& argv);

// A name without "/" as runAndWait finds it: the path in the program folder or the system's
// program folders, "" when it is in none.
std::string findProgram(const std::string& name);
// The folder of the program file, where the drivers shipped with the system lie.
std::string programFolder();
// The working directory of every outside program: the station's work directory, "/" when that
// cannot be had or lies in the data directory, so that no planted file there is found by a
// relative name.
std::string childWorkingDir();

// The program that a setting names, as it may be run: a bare name from `known` found in the
// program folder, or an absolute path the installation's owner set, naming an executable file
// outside the data directory. Anything else (another bare name, a relative path, a file in the
// data directory) gives "" with *why saying which.
std::string settingProgram(const std::string& name, const std::vector<std::string>& known, std::string* why = nullptr);

namespace detail {
// Tests: the program folder in place of the program file's (empty: the program file's again).
void setProgramFolder(std::string dir);
}  // namespace detail

// The argument vector as a message shows it: the elements joined by blanks, each one that is
// empty or holds a blank or a double quote written in double quotes (its quotes doubled).
std::string commandText(const std::vector<std::string>& argv);

}  // namespace vab::os
