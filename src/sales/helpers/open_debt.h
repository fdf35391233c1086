// Overdue unpaid invoices of a paying firm: their total for a given grace, and the watcher that
// shows the count and value of the firm last named in T_VEVO in the main window's status bar.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The total of the firm's overdue invoices (due more than `grace` days ago, 10 when empty),
// invoiced and performed before today; the caller's work area is kept.
double TARTOZGYUJT(const rt::Value& payer, const rt::Value& grace = {});

// The watcher: examines each new code in T_VEVO, shows or clears its warning, checks once a
// second, and ends when a reindexing, stock-rebuild or regeneration function runs with a window
// open, or when the program ends.
void TARTOZELL();

// Named by the invoice header when its paying firm is accepted: T_VEVO gets the code, and the
// watcher starts in a background thread when it does not run yet. Only where the main window has
// its status bar (nothing to show the warning in otherwise).
void watchPayer(const rt::Value& payer);

namespace open_debt_detail {
// The watcher's memory between passes.
struct Watch {
  bool examined = false;
  rt::Value last;
  std::string shown;  // the warning the watcher put in the status bar, "" when none
};
// One pass of the watcher over T_VEVO (step a).
void pass(Watch& w);
// Whether a function that needs the tables alone runs with an open window (step b).
bool exclusiveWorkRuns();
}  // namespace open_debt_detail

}  // namespace vab::sales
