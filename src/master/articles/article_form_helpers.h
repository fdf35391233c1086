// Entry rules of the article record form that stored blocks name: the new-code check, the
// central-site rule of the name and unit entries, and the article window texts.
#pragma once

#include <string>

namespace vab::articles {

// VANAG(): true when element 1 of the form's aGet is a code the current table does not hold yet,
// deleted articles included. An empty code is refused without a message, a used one with one.
// The table's record and SET DELETED stay as they were.
bool VANAG();

// CSAKRAZUN(): false only at the LRAZUN installation, away from the central site (no
// "KOZPONT.TXT") and from site 3; true everywhere else.
bool CSAKRAZUN();

// A_WMG(cKey): article window and message texts in the current language; "" for other keys.
std::string A_WMG(const std::string& key);

}  // namespace vab::articles
