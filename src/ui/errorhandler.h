// The error handler: every runtime error that no routine catches itself reaches STANDARDEH in
// the failing task. Three routine cases are answered silently; otherwise a warning box offers
// retry or ignore where the failing operation allows them, and any other answer writes the
// error log and closes down the task (the program, when it is the main thread).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace vab {

// Installs STANDARDEH as the current task's error block.
void ERRORSYS();
// The handler: 0 (use 0 as the result), .F. (go on with the default) or .T. (retry). Does not
// return when it closes down.
rt::Value STANDARDEH(rt::ErrorInfo& e);
// The message text of an error record, lines separated by ";" (without the call stack).
std::string ERRORMESSAGE(const rt::ErrorInfo& e);
// Text wrapped at word boundaries into lines of at most `width` characters, joined with ";".
std::string LINESPLIT(std::string_view text, int width);
// Closes down the calling function thread, or the program in the main thread.
[[noreturn]] void RQUIT();

// Unwinds a function thread to its end (thrown by RQUIT).
struct ThreadQuit : std::exception {
  const char* what() const noexcept override { return "quit"; }
};

// The program's exit code (1 after an error that closed down).
int programExitCode();
void setProgramExitCode(int code);
// How the program ends when RQUIT runs in the main thread; the default calls std::exit with the
// exit code. When the hook returns, RQUIT unwinds with ThreadQuit.
void setProgramEndHook(std::function<void(int exitCode)> hook);

}  // namespace vab
