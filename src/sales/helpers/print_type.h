// The invoice print settings a clerk chooses in one-question windows: the print type (blank
// paper or pre-printed form, with the way line VAT is printed), the copy text, and whether a
// cash register is connected. Each answer is stored at once; Esc changes nothing.
#pragma once

namespace vab::sales {

// SMSzNyTip and the line-VAT mode in "TETELAFA.TXT".
void SZNYTVAL();
// SMPLSzov: the copy text (false) or the original-print text (true).
void SZPSZVAL();
// SMPtarGep: a cash register is connected.
void PTARGEPVAN();

}  // namespace vab::sales
