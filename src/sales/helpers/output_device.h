// Output device of the text prints: the positioned output goes to the printer, or, in port-copy
// mode, into a spool file per port on the local disk that is copied to its port in one piece.
// The port of a calling site is asked once and remembered in "PRNSLIST.TXT"; a print closed
// without sending is continued by the next one for the same port within a minute.
//
// Copying never goes through a command interpreter: a spool file goes to the printer that the
// port is mapped to (a raw queue of the spooler, started from an argument vector, or a device).
// A copy that fails keeps the spool file and names the port and the file. Each task prints under
// a spool digit that no other running task holds (a lock file per digit in the spool folder), so
// two windows never write into, or send, each other's spool files.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// Port-copy mode: "COPYLPT.TXT" present and "COPYLPTN.TXT" absent; decided once per run.
bool PRNSELECT();
// The spool folder, ending in a separator; worked out anew at every call.
std::string PRNDRIVE();
// The spool digit of the current task ("0".."9"), claimed on first use.
std::string THREADNO();
// The calling-site key of SETDEVICEP's caller and the four routines above it.
std::string PROCLIST();
// Seconds since midnight of a time text "hh:mm:ss".
int SECONDSC(const std::string& time);
// The print-head position file of a spool file: written from the current print row and column,
// read back into the printer's row and column (row 0, column 0 without it).
void SAVCOLPOS(const std::string& spool);
void GETCOLPOS(const std::string& spool);

// Opens the positioned output on the printer. `site` is the caller's stable number of the print
// call within its routine; it is part of the calling-site key.
void SETDEVICEP(const rt::Value& site = {});
// Back to the screen; in port-copy mode sends this task's spool files unless keep is given or
// flush is false. False when a spool file could not be sent (it is kept).
bool SETDEVICES(const rt::Value& keep = {}, const rt::Value& flush = {});

// The four-character port name of the entry at `position` (from 1) of the port list.
std::string portNameOf(const std::string& entry, int position);
// A spool file last written at fileDate/fileSeconds is stale at nowDate/nowSeconds (more than 60
// seconds back).
bool spoolStale(const rt::Date& fileDate, int fileSeconds, const rt::Date& nowDate, int nowSeconds);

namespace output_device_detail {
// Forgets the mode and the port list kept for the run, and the current task's spool digit.
void reset();
}  // namespace output_device_detail

}  // namespace vab::sales
