// The one wait of the business code for a lock that another window or station holds: a record
// lock, a file lock, a table's append lock or a lock file of its own.
#pragma once

#include <functional>

#include "db/access/access.h"
#include "platform/rt/value.h"

namespace vab::util {

// How one wait goes: each place keeps the patience it has always had, unless the station's
// setting VAB_LOCK_WAIT (seconds, decimals allowed) gives every wait one time limit.
struct LockWait {
  int limitMs = 1000;  // tries for this long (the table routine's second by default)
  int stepMs = 100;    // between tries
  // After the time limit: the table routine's error box with its retry question (its yes
  // letter waits another `limitMs`); else the wait gives up at the limit.
  bool ask = true;
  // What the question names, as DB_ERROR takes it (a descriptor, a work-area number, a file
  // name), and the operation. Esc during the wait asks it at once; NIL: no question, Esc and
  // the limit give up.
  rt::Value table{};
  int op = DBIO_RLOCK;
};

// Tries `take` until it answers true (true) or the wait is given up (false), as the table
// routine waits: between tries the window lets every other window run (a fiber yields; a task
// off the GUI thread sleeps), its title shows the wait, and Esc typed meanwhile asks the
// question at once. `take` is tried first without any wait.
bool waitForLock(const std::function<bool()>& take, const LockWait& how = {});

// The time limit of a wait whose own is `ownMs`: VAB_LOCK_WAIT in milliseconds when it is set
// to a number of seconds (0 and up), else `ownMs`.
int lockWaitLimitMs(int ownMs);

// Pauses the current window for `ms` while the others run (a hold a moment longer, a probe
// file given time): never a sleep of the whole program.
void pauseWindow(int ms);

}  // namespace vab::util
