// The open-time log (one timed line per step of opening a table and its indexes, kept in the
// memory variable cFileNaplo and written at quit) and the open notice of the tables listed in
// BDBFLIST.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// The log line of a step: table (8), event (16), the time and its clock form, the time since the
// previous line, and with xDetails the engine, data directory, alias and caller chain.
// aDBase: a descriptor, or a text whose first character fills the table column.
std::string TIMEROGZ(const rt::Value& aDBase, const std::string& cText, const rt::Value& xDetails = {});
// 45296.25 -> "12:34:56.25" (11 characters, hours blank-padded).
std::string SECTOHOUR(double nSec);
// "08:30:15" -> 30615.
double TIMETOSEC(const std::string& cTime);
// Whether the table is listed in BDBFLIST; always false outside the main task.
bool BDBF(const rt::Value& aDBase);
// Opens the notice window of the table on the calling task's window stack.
void ROPENJELZ(const rt::Value& aDBase);
// The notice window's caption for a table in the current language.
std::string openNoticeCaption(const rt::Value& aDBase);

// The log switch: decided at the first table open of the run (cFileNaplo exists then).
void decideOpenLog();
bool openLogOn();
// Appends a line to cFileNaplo when the log is on.
void openLogAppend(const std::string& line);

namespace opentime_detail {
void resetForTests();
}

}  // namespace vab
