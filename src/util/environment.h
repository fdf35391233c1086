// The machine the program runs on: the program file's name, the operating-system description and
// the tests built on it, the current directory as the system writes it, removable drives, the
// engine of work tables and the gate on list output destinations.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab {

// The program file's full name (/proc/self/exe unless set, e.g. by start-up from argv[0]).
std::string programFileName();
void setProgramFileName(std::string name);
// The program file's name without its directory, in upper case, as the language markers "_D."
// and "_E." are looked for in it: a name without an extension (Linux programs have none) ends
// in "." here, so "VAB_E" reads as "VAB_E.".
std::string programFileMarkerName();

// The operating-system description ("Linux 6.1.0-18-amd64 x86_64"); settable for tests.
std::string osDescription();
void setOsDescription(std::optional<std::string> text);

bool LXP_OS();
bool LVISTA();
bool LWINDOWS7();
bool LWINDOWS8();
// The window-frame generation flag, decided at the first call; a logical argument replaces it.
bool LUJWINDOWS(const rt::Value& flag = {});
int ABLAKKERET();
// The current directory of the task (its data directory), ending in a separator.
std::string CURDRIVEDIR();
std::string CURDIR_W();
// Letters of the removable drives among D to Z (through XGETDRIVETYPE when it exists).
rt::Value VANUSBDRIVE();
bool VANHOTFIX13();
// The engine or session of work tables: NIL for the default engine.
rt::Value WORKDBE(const rt::Value& drive = {});
bool RMENTESLEHET();
bool PROGAKTIV(const rt::Value& text);
// SETPBMULTILINE(oButton): the push button's caption wraps onto several lines.
void SETPBMULTILINE(const rt::Value& button);

namespace detail {
// Forgets the flags kept for the run (tests).
void resetEnvironmentFlags();
}  // namespace detail

}  // namespace vab
