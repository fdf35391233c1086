// Where the letters of a run go (printer, screen, PDF), the language of a foreign-currency letter,
// the interface language for stored expressions and the amount text of the letters' columns.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::reports {

// Asks once a run: a logical `direct` means the choice was made. "PDF-be" is offered when the
// caller passes the PDF flag (`pdf` not null); choosing it sets `*pdf` true, which stays so.
void KOZVNYOMTAT(rt::Value& direct, rt::Value* pdf = nullptr);
// The letter's language: 1 "Angol", 2 "Német", 3 "Egyéb 1", 4 "Egyéb 2"; 0 after Esc.
int NYELVMENU(const rt::Value& title = {});
// 1 Hungarian, 2 German, 3 English, from R_Nyelv and lHun.
int NYELVM();
// The amount with the picture "999,999,999.99", 14 characters wide.
std::string TAG1(const rt::Value& amount);

}  // namespace vab::reports
