// Where a letter of the order printing goes and what it sends first, from its marker file
// ("PRRENDAJ.TXT" for customer orders and offers): the text before the first comma is the print
// destination, the text after it a printer control expression. The file is written by hand or by
// any station, so neither part is trusted: the destination is a printer port (mapped by the
// SMPort settings) or a bare file name in the data directory, nothing else; the control text is
// compiled in restricted mode under its budget and must give a text. A file of number lines only
// is the print-positioning dialog's: it gives the start row and column, never a destination.
//
// Every letter of the order printing reads its file through readLetterSetup and sends its
// character output through one LetterOutput, which ends the redirection however the letter ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales::order_print {

struct LetterSetup {
  // lPrinter: the file gives no destination text (missing, empty, or positions only), so the
  // letter prints on the default printer with its own set-up strings.
  bool lPrinter = true;
  // The port name or the full path in the data directory that character output goes to; "" for
  // the default printer (also when the file's destination was refused).
  std::string destination;
  // cVezer: the control expression's text value; "" when there is none or it was refused.
  std::string control;
};

// Reads `file` from the task's data directory (no search along the data path). A destination or
// control text that cannot be used is named to the user in a message (the default printer, or
// the letter without the control text); nothing of the file is ever run outside restricted mode.
LetterSetup readLetterSetup(std::string_view file = "PRRENDAJ.TXT");

// The left and right edges of a character-layout letter's blocks.
struct LetterEdges {
  double left = 4, right = 41;
};
// What a character-layout order letter takes from its setup before it prints: lPrinter (the
// caller's PRIVATE), the print position (SETRVPRSOR), the print tables of orders or of offers
// (`offer`), and the caller's cVezer. The left edge is K_POS as the position left it; the right
// edge lies 37 columns on (39 before lEv2000).
LetterEdges takeLetterSetup(const LetterSetup& setup, bool offer, rt::Value& cVezer);

// What the destination text before the first comma comes to: a port name as it is, a bare file
// name as its path in the data directory, "" for none. False when it is to be refused (a path,
// "..", a device name, a table or index file of the data directory).
bool letterDestination(std::string_view text, std::string& out);

// The letter's character output on the printer: redirected to the setup's destination while the
// object lives (the default printer when there is none or it cannot be opened, with a message),
// and the printer output closed when it goes, so nothing of the letter's redirection outlasts it.
class LetterOutput {
 public:
  LetterOutput(const LetterSetup& setup, std::string_view file = "PRRENDAJ.TXT");
  ~LetterOutput();
  LetterOutput(const LetterOutput&) = delete;
  LetterOutput& operator=(const LetterOutput&) = delete;
};

// The print run of one letter. Graphic output: the printing window in its preparation form, the
// job, page 1 and a segment in "12.Courier New". Character output: the printer's ready test, the
// printing window, the redirection of the setup, the device on the printer, then `setupString`
// (the printer's own, "" for none) and the setup's control text, when not empty. The run is
// previewed or ejected by finish(), ended without output by discard(), and discarded when it goes
// otherwise (an error on the way); the caller's PRIVATE oPrint, oWin and oLapTxt hold the job.
class LetterRun {
 public:
  LetterRun(const LetterSetup& setup, bool graphic, const std::string& setupString = {});
  ~LetterRun();
  LetterRun(const LetterRun&) = delete;
  LetterRun& operator=(const LetterRun&) = delete;

  // False when character output found the printer not ready: nothing was set up.
  bool started() const { return started_; }
  bool graphic() const { return graphic_; }
  // Graphic: segment and page closed (the page's footer offset K_POS), window closed, the
  // engine's end point, the job released. Character: the sheet ejected, `afterEject` (the
  // print-file reset of a letter that asks for it) run by name when it exists, the device back
  // on the screen, the window closed.
  void finish(const char* afterEject = nullptr);
  // No output: the window closed; graphic output releases the job unseen.
  void discard();

 private:
  bool graphic_ = false;
  bool started_ = false;
  bool done_ = false;
  std::optional<LetterOutput> out_;
};

}  // namespace vab::sales::order_print
