// What a task's prints remember between calls: the print position, the left margin and the
// user's spool setting while a duplex job holds it. It belongs to the task, so two function
// threads printing at once never move each other's position or margin.
#pragma once

#include <optional>
#include <string>

#include "platform/rt/value.h"

namespace vab {

struct PrintTaskState {
  rt::Value row;  // remembered print row; NIL until the first page or output
  rt::Value col;  // remembered print column
  std::optional<double> margin;  // left margin in tenths of a millimetre, once the task set one
  rt::Value spoolStore;          // SMSpool as the user had it before a duplex job turned it on
  // Character printing: the last pitch code asked for (1 or 2, 0 none) and the LX-300's bold,
  // condensed and bold-held-back switches.
  int lastPitch = 0;
  bool lxBold = false, lxCondensed = false, lxBoldHeld = false;
  rt::Value savedPageLength;  // SMSor_Lap before a print set its own page length
};

// The current task's state, made on first use.
PrintTaskState& printState();

// The left margin in tenths of a millimetre: the task's own once it set one, else the one the
// start-up set for the whole program.
double leftMarginTenthMm();
// SETBALMARGO: a number sets the margin in millimetres (in the main task also the program's
// start-up value); returns the margin in whole millimetres.
int SETBALMARGO(const rt::Value& mm = {});

// A message of the print routines to the user (the system's message box, by name).
void printMessage(const std::string& text);

}  // namespace vab
