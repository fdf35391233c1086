// The language a document is printed in, chosen by the clerk; where the partner table keeps
// the tax number; the text check of a cash voucher posted to a VAT account; a number as text.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// NYELVVAL(cExtra, @nNyelv, cTitle): the language letter ("M", "N", "A", "O") of the chosen
// entry. A number above 0 in `number` is taken as the choice without asking, unless
// "NYELVKRD.TXT" is there; when the box is shown, `number` gets the chosen entry (0 after Esc,
// which counts as Hungarian). `extra` adds further languages: "O" Italian, "F" French.
std::string NYELVVAL(const rt::Value& extra, rt::Value& number, const rt::Value& title);

// ADOSZPOS: the position of the tax number ("PADO", else "PADOSZAM") in the partner table, 0
// without either; kept for the run.
int ADOSZPOS();

// AFAFORMELL(cText): the text holds the VAT word and a tax base ("ÁFA" and "ALAP:", case
// counts); the callers trim and upper-case it first.
bool AFAFORMELL(const std::string& text);
// AFAFORMMSG: the warning on the required form of such a text; the answer letter of "INJ".
std::string AFAFORMMSG();

// LTRSTR(n): the number as text without leading blanks.
std::string LTRSTR(const rt::Value& n);

namespace print_language_detail {
// Forgets the answers kept for the run (tests).
void reset();
}  // namespace print_language_detail

}  // namespace vab::sales
