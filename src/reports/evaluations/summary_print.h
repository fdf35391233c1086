// What the printed delivery summaries share: the print position and its output, the printer
// table's codes, a rule of one character, the choice of the graphic printer, the turn of a page
// and the end of the print on the graphic or the text printer.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations::summary_print {

// The font of the graphic pages.
inline constexpr const char* kFont = "10.Courier New CE Bold";

double row();
double col();
// `v` at row `r`, column `c`, through `picture` when one is given.
void say(double r, double c, const rt::Value& v, const char* picture = nullptr);
// A printer code of the printer table, sent on its own; and its text, to go into a line.
void code(int n);
std::string codeText(int n);
// `ch` (one character, in UTF-8) `n` times.
std::string repeat(const char* ch, int n);
// The graphic printer chosen in the settings (SMGrafic).
bool graphicChosen();
// Page `page` begun: on the graphic printer the last page closed and the new one opened in the
// font, its printer codes set when `codes`; on the text printer the page ejected.
void nextPage(bool graphic, int page, bool codes);
// The print ended: the graphic one closed, shown (printed straight away unless SZLAPROB.TXT
// stands) and let go; on the text printer the last page ejected, the printer's codes set back
// and the output on the screen again.
void finish(bool graphic);

}  // namespace vab::evaluations::summary_print
