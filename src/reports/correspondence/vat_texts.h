// The VAT sentences of an invoice, printed at the print engine's next row in the form's column
// (K_POS): the VAT text the user picks from the "AFASZOV*.TXT" files (SZAFASZIR), the product-fee
// text from "KVDSZOV*.TXT" (SZKVTDIR), the reverse-charge statement (SPECAFASZ, its long form with
// "FADONYOM.TXT": FADOSZOV) and the exemption statement (SPECAFASZTA).
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::correspondence {

// The files matching the mask in the data directory, sorted by name.
std::vector<std::string> textFiles(const char* mask);

// `choice` by reference: a number above 0 prints that file again, anything else asks (and gets
// the answer, 0 after Esc). `mode` empty prints (0), true counts the printed lines, any other
// value gives the file's text; 0 when nothing is chosen or the file is missing or empty.
rt::Value SZAFASZIR(rt::Value& choice, const rt::Value& mode = {});
void SZKVTDIR(rt::Value& choice);
void SPECAFASZ();
void SPECAFASZTA();
bool FADOSZOV();

namespace vat_texts_detail {
// Forgets the long-form answer (tests only: the program asks once per run).
void reset();
}  // namespace vat_texts_detail

}  // namespace vab::correspondence
