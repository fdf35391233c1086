// Entry rules of the article record form that stored blocks name: the new-code check, the
// central-site rule of the name and unit entries, and the article window texts.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::articles {

// VANAG(): true when element 1 of the form's aGet is a code the current table does not hold yet,
// deleted articles included. An empty code is refused without a message, a used one with one.
// The table's record and SET DELETED stay as they were.
bool VANAG();

// CSAKRAZUN(): false only at the LRAZUN installation, away from the central site (no
// "KOZPONT.TXT") and from site 3; true everywhere else.
bool CSAKRAZUN();

// AGFOKSET(): when the clerk changed the goods-group entry, the group's ledger account (and its
// export account, where the table has one and the group gives one) go into the account entries.
// Always true: the entry may be left.
bool AGFOKSET();

// The keys that fill a new article from one that exists. Each takes the values into the form's
// entries by field number; fields without an entry are passed over.
// AGADATISM(fields): every entry but the first gets the remembered article's value (a message
// when nothing is remembered yet).
void AGADATISM(const rt::Value& fields);
// CIKKEDITV(fields): an article picked from the list: its code into the code entry, the other
// entries as AGADATISM does; remembered.
void CIKKEDITV(const rt::Value& fields);
// AGGYROGZ(): an article picked from the list fills every field but the code; remembered.
void AGGYROGZ();
// AGGYROGZA(): an article picked from the archive table fills its fields, the code included, as
// far as both tables have them; remembered.
void AGGYROGZA();

// A_WMG(cKey): article window and message texts in the current language; "" for other keys.
std::string A_WMG(const std::string& key);

}  // namespace vab::articles
