// The error log: written when the user neither retries nor ignores a runtime error. It names
// the user and station, the program, the error record field by field, the call stack, and the
// failing task's data environment; writing the environment closes the task's tables, unless the
// fault was caught and the task goes on with them (a quiet log).
#pragma once

#include <string>

#include "platform/rt/error.h"
#include "platform/rt/value.h"

namespace vab {

// Writes "XPhhmmss.LOG" in the work directory (".001" ... ".999" when that name is taken, so
// two errors of the same second keep both logs) and returns its path. The call stack is
// printed from `startLevel` on (2: the routine in which the error occurred). When no name can
// be created the user is told and the task closes down (RQUIT).
enum class LogTables { Close, Keep };
std::string ERRORLOG(const rt::ErrorInfo& e, int startLevel = 2, LogTables tables = LogTables::Close);
// The data environment of the current task as text (form values, last key, open tables, list
// criteria and sort order); closes every table of the task unless told to keep them.
std::string DBFENV(LogTables tables = LogTables::Close);
// True when an entry-form routine (a name beginning with "AGET") is on the call stack.
bool GETBEKER();
// One criteria row as text: "first - second".
std::string FELTTOSTR(const rt::Value& row);

// A call-stack entry of the error record, "NAME(12)", as name and line ("0" when the entry
// carries no line).
void splitCallFrame(const std::string& frame, std::string& name, std::string& line);

// The display form of a value on the log's lines: text as it is, numbers right-aligned, .T./.F.,
// NIL, dates in the current format.
std::string logValueText(const rt::Value& v);

}  // namespace vab
