// The recurring wordings: the standard messages and questions by number (MMG), the action
// words of window titles and key-help pieces (LMG), and common column headings (R_IDSTR), each
// in the language of the run.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// 0 no data, 1 delete, 2 no data unless a thread's query was left with Esc, 3 print, 4 stock
// change (answers the letter), 5 print the invoice too, 6 and above keep the list; below 0
// nothing. Logical answers for 1, 3, 5, 6..; the letter for 4; NIL otherwise.
rt::Value MMG(int n);
// The action word n + ":Enter"; with the flag, the lower-case form completing a title (1 the
// new-entry word, 2..5 the word n-1 with its Hungarian possessive ending).
std::string LMG(int n, const rt::Value& flag = {});
// Column heading 1..29; "" outside.
std::string R_IDSTR(int n);

// Writes the change-trace entry of deleting the current record (when tracing is on).
void traceDelete();

namespace detail {
// Forgets the word list LMG keeps for the run (tests of several languages).
void resetLmg();
}  // namespace detail

}  // namespace vab
