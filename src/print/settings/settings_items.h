// The settings menu items of printing and display: the print mode, spooling, the thousands
// separator, popup help and the entry-field font.
#pragma once

namespace vab {

void PRTIPSET();
void SETSPOOL();
void TAGOLMOD();
void TTIPVAN();
void GETFONTMOD();

}  // namespace vab
