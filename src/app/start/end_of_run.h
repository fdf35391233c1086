// How the program ends. Every end (a confirmed quit, the font choice, the remote stop) goes
// through endProgram(): it commits and closes the tables of every thread, function threads
// included, runs the exit block once, clears the shared state and lets MAIN's loop return,
// after which the end-of-run steps (server session, version file) run.
#pragma once

#include <functional>

namespace vab {

// Thrown inside start-up when the program must end before the loop runs (a declined second
// copy); MAIN catches it and returns the code.
struct ProgramEnd {
  int code = 0;
};

// Closes everything and asks the main loop to end with `code`. In the main thread the loop
// ends as soon as the caller returns to it; in a function thread the caller's fiber is
// parked for good (it must not go on working on closed tables).
void endProgram(int code = 0);
// True once endProgram has run (until the next MAIN).
bool programEnding();
// The code the program ends with (the error handler's exit code when it closed down).
int endExitCode();

// MAIN's end-of-run steps: the server session is disconnected and, after a version change,
// the new version is stored.
void endOfRun();

namespace end_detail {
// Forgets the end request (tests run MAIN several times).
void reset();
}  // namespace end_detail

}  // namespace vab
