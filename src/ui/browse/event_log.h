// What the table browse's event loop takes from here: the diagnostic event log (switched on by
// TScreen and "EVENTLOG.TXT"), drag scrolling in touch mode, and the first-column switch of Enter.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// The log switch, decided at the first call and kept for the run.
bool EVENTLOG();
// The first column on which Enter acts on the row (0 or 1), decided at the first call: 0 when a
// BRCOLMOD variable holds a non-empty value that is no array (an array there is a browse's
// column widths) or "BRCOLMOD.TXT" exists.
int BRCOLMOD();
// Whether a position {x, y} lies strictly inside the control.
bool MPOSBROWSEBAN(const rt::Value& control, const rt::Value& pos);
// The next event of the task, logged into cEvent while the log is on; a vertical drag in the
// grid is recorded in `phase` / `drag` and a short one becomes a click. Answers the event code.
int R_APPEVENT(const rt::Value& grid, rt::Value& mp1, rt::Value& mp2, rt::Value& target, rt::Value& phase,
               rt::Value& drag, int timeoutMs = -1);
// Scrolls the grid by a finished drag {seconds, distance}: distance in rows, doubled under 0.8 s
// and tripled under 0.4 s.
void GORGET(const rt::Value& drag, const rt::Value& grid);
// At a browse's end: the log text written whole to "Event.txt" in the task's own directory.
void writeEventLog(const rt::Value& text);
// The deferred actions that hot-key code leaves in a browse state's bKeyBlock, one per pass of a
// loop: a block runs once and is cleared; of an array the first block runs and leaves it, and
// an empty array is cleared.
void runKeyBlock(rt::Value& keyBlock);

namespace event_log_detail {
// Forgets the switches and the previous event (tests).
void reset();
}  // namespace event_log_detail

}  // namespace vab::browse
