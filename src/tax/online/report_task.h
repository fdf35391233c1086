// The online report's background task and its exit-time check. The task lives in a function
// thread of its own for the whole run: pass after pass (60 seconds apart) it reads the recent
// rows of the report log, finds this workstation's invoices whose report is not finished and
// hands each to the single-invoice send ONLSZLAKULD with what it still needs. The same routine
// with the exit flag makes one checking pass at exit and shows what was sent, what is late and
// what failed.
//
// The task and the exit check meet only through the program-wide state nKommStat: 0 idle, 1 a
// background pass is deciding, 2 an exit check has run (the task stops at its next pass end),
// 3 the clerk asked to quit while a pass ran (the task quits the program, in order, after it).
// The state is kept in one atomic value (changed by compare-and-set), mirrored in the PUBLIC of
// that name for readers by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::tax {

// One entry of a pass's working list: the newest row of an invoice of this workstation.
struct PendingReport {
  rt::Value number;     // field 1 as stored (text, or a number in the forwarding edition)
  rt::Date date;        // field 3
  std::string result;   // field 5 without trailing blanks
  uint32_t record = 0;  // the row
  double subNumber = 0; // field 2
  std::string answer2;  // field 7 without trailing blanks
  double kind = 0;      // field 6: the request the row answers (5 token, 1 manage, 3 status)
};

// ONLSZLATASK: the background task (atExit false: passes until the program ends, an exit check
// has run or the log is missing at the start), or the exit-time check (atExit true).
void ONLSZLATASK(bool atExit = false);

// OSMUNKANAP: working days from `from` up to and including yesterday (no Saturday, Sunday or
// public holiday); 0 for today or later.
int OSMUNKANAP(rt::Date from);
// OSVISSZANAP: how many days back the log is read: 30, or from "OSPOTLAS.TXT" of today or
// yesterday (its content a date: today minus that date plus 1); an older marker is deleted.
int OSVISSZANAP();
// TRANSIDKERES: on the log selected by the caller, from the entry's row backwards while the
// rows are the entry's invoice: the first transaction id of a manage or status row becomes the
// entry's result (true). Moves the record pointer.
bool TRANSIDKERES(PendingReport& entry);
// TOKENERV: the token of the current log row is valid now (dated today, now between its start
// and its end).
bool TOKENERV();
// ONLTASKZAR: the exit check once, when a running function thread has a logical oLastWin.
void ONLTASKZAR();

// The state shared by the task and the exit check.
int kommStat();

// The list a pass builds (after the scan, before the finished invoices are taken out); the log
// must be selected, in record order.
std::vector<PendingReport> scanReportLog(bool atExit);

namespace report_task_detail {
// Replaces the task's pauses (hundredths of a second); the answer false ends the task (tests).
// Empty: the pauses of the running program, cut short when the program ends.
void setWait(std::function<bool(int hundredths)> wait);
// Replaces the orderly end of the program that a quit asked for during a pass brings (tests).
void setQuit(std::function<void()> quit);
// Sets the shared state (tests) and forgets the once-per-run message and the running task.
void reset(int state = 0);
// True while a background pass is between its scan and its end; set for tests.
bool passRunning();
void setPassRunning(bool running);
}  // namespace report_task_detail

}  // namespace vab::tax
