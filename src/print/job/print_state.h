// What a task's prints remember between calls: the print position, the left margin and the
// user's spool setting while a duplex job holds it. It belongs to the task, so two function
// threads printing at once never move each other's position or margin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// What the paper fit decided for the list being printed: landscape, and the page length of a
// landscape text list (0: the list keeps its own).
struct ListLayout {
  bool landscape = false;
  int pageLength = 0;
};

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
  ListLayout listLayout;
  // The file the task's next PDF job is saved into without a question (a copy made by name,
  // such as a pro-forma's); the end point uses it once. Empty: the user names the file.
  std::string pdfPresetFile;
  // SMPdf as it was before that copy switched PDF output on; given back when the copy ends.
  std::optional<rt::Value> pdfPresetPdfBefore;
  // The printer a job of this task prints on instead of the program's SMPRTIP_G (a label job
  // that found its label printer); none: SMPRTIP_G.
  std::optional<std::string> jobPrinter;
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
// A choice box of the print routines (BOXMENU, by name): one entry per text, the descriptions
// (none: the entries serve), the title, the start entry and the window spec; the box window is
// closed afterwards. The chosen entry, 0 on Esc or without the box.
int printChoice(const std::vector<std::string>& entries, const std::vector<std::string>& descriptions,
                const std::string& title, int start, const rt::Value& windowSpec);

}  // namespace vab
