// The invoice print settings a clerk chooses in one-question windows: the print type (blank
// paper or pre-printed form, with the way line VAT is printed), the copy text, and whether a
// cash register is connected. Each answer is stored at once; Esc changes nothing.
#pragma once

#include <string>
#include <vector>

namespace vab::sales {

// The push-button choice box of these settings, at row 6 from column `left` (its right edge at
// `right` or further right when the captions need it), with `start` preselected; the chosen
// entry, 0 on Esc. Its window is closed.
int chooseSetting(const std::vector<std::string>& entries, const std::vector<std::string>& help, const std::string& title,
                  int start, int left, int right);

// SMSzNyTip and the line-VAT mode in "TETELAFA.TXT".
void SZNYTVAL();
// SMPLSzov: the copy text (false) or the original-print text (true).
void SZPSZVAL();
// SMPtarGep: a cash register is connected.
void PTARGEPVAN();

}  // namespace vab::sales
