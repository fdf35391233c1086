// The error list of the cost-of-sales report: every sold item that had no settlement price and
// was valued at an estimated one, written while the report collects ("ELARHIBA.PRN", code page
// 852, lines ended by CR LF, the total last without a line end), then offered for printing.
//
// Its state (the open file, the running total, the file's name) belongs to one run of the
// report in one task: two reports open at once, in two windows or on two stations, each write
// their own file, a unique one in the work directory. The run ends with errorListEnd() (or the
// end of an ErrorListRun, or of the task), which closes and removes the file whatever happened.
// The stock rebuild keeps a list of the same routine names (stock/regeneration/uncovered_sales.h);
// the two never share a file or a state.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock::cos {

// The error list's name as the system knows it.
inline constexpr const char* kErrorListName = "ELARHIBA.PRN";

// HIBAFILE(): the path of this run's error list in the work directory (a name beginning with
// "ELARHIBA" and ending in ".PRN", unique to the run); the name is reserved on the first call.
std::string HIBAFILE();

// HIBADOK(nPrice): with a number, writes the sold item at the current record of the current
// work area (fields 1 to 4: document number, item number, article, quantity), valued at that
// price; the first line of a run creates the file with its heading. Without a number: writes
// the total line and closes the file (nothing when no line was written). A file that cannot be
// made is said once per run, naming it; its lines are then lost, the report goes on.
void HIBADOK(const rt::Value& price = {});

// HIBAIR(): when the list holds anything, asks whether to print it; prints it (graphic or
// character printing as SMGrafic says) and deletes it. A "N" answer or a printer that is not
// ready keeps it until the run ends.
void HIBAIR();

// Ends the run: closes the file when open, removes it, forgets the name and the total.
void errorListEnd();

// A run of the report: a new error list when it begins (one left open by this task is ended
// first), errorListEnd() however it ends.
class ErrorListRun {
 public:
  ErrorListRun() { errorListEnd(); }
  ~ErrorListRun() { errorListEnd(); }
  ErrorListRun(const ErrorListRun&) = delete;
  ErrorListRun& operator=(const ErrorListRun&) = delete;
};

}  // namespace vab::stock::cos
