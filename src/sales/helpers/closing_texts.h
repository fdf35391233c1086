// The free texts printed under the totals of an invoice or delivery note: the closing remark the
// firm keeps in a text file of the data directory (one for invoices, one for delivery notes, per
// currency and text type), the signature block with its numbered variants, the reverse-charge
// note, and the font one installation prints them in. A printout calls each text printer twice:
// first to count the lines the text needs (to decide the page break), then to print it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The closing remark of an invoice ("HITFIGY[type].TXT"). `count` not NIL: the number of lines
// printing would take (0 for nothing); NIL: prints from two rows below the print row and
// answers NIL. Nothing for cash payment ("KP ") or a credit note.
rt::Value SZLAZAR(const rt::Value& count = {}, const rt::Value& type = {});
// The closing remark of a delivery note ("SZALLSZ[type].TXT"), for every payment mode.
rt::Value SZALLZAR(const rt::Value& count = {}, const rt::Value& type = {});
// The signature block ("CEGALAIR.TXT" or a numbered variant the clerk chooses once per document).
rt::Value SZLAZAR1(const rt::Value& count = {}, const rt::Value& type = {});
// The legal note of a reverse-charge invoice, condensed.
void FORDADOTERM();
// The font the closing remarks of one installation are printed in, "" elsewhere; with a font
// the remarks stand left-aligned instead of centred.
std::string SPECBETU();
// Prepares the graphic print object for that font.
void SPECBETUSET();

namespace closing_texts_detail {
// Forgets the current task's chosen signature block (tests).
void reset();
}  // namespace closing_texts_detail

}  // namespace vab::sales
