// Payment-notice state of a sales invoice, kept in header field 8: blank, a 12-character notice
// mark (five carried characters, the notice day as a six-character offset from the invoice date
// (the due date when that is empty), the level "1".."3") or "Ügyvédnél". The readers and the two
// key actions of the debtor list, and its small column functions. Registered under their names.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// FELDAT(cMark): the notice date of a mark as text (ten characters) when it lies between the base
// date of the current header and today; the mark itself (ten characters) when it is a text such as
// "Ügyvédnél"; else ten blanks.
std::string FELDAT(const rt::Value& mark);
// FELSZAM(cMark): the last character of the mark (the notice level), trailing blanks of the
// field aside; a blank for no mark.
std::string FELSZAM(const rt::Value& mark);
// FIZFELUGYV(nWork, nRec, nPartner): hands the invoices of the work table's current row and of the
// following rows with the same group key (second field, compared exactly) to the lawyer; each
// header is written under its record lock. The work table returns to its row, the caller's area
// to its order and record; the thread's browse is refreshed. False when a record could not be
// locked (the rest stays unmarked).
bool FIZFELUGYV(const rt::Value& work, const rt::Value& rec = {}, const rt::Value& partner = {});
// FFELVISSZA(): takes the notice of the current header back (ten blanks in field 8).
bool FFELVISSZA();
// KSZNEMKP(): "2" for a cash invoice (payment mode beginning with "KP"), else "1".
std::string KSZNEMKP();
// SZLAFORINT(): "I" for a forint invoice (currency empty or "HUF"), else "N".
std::string SZLAFORINT();
// EBANKFORG(nWork): field 1 of that work area's current record as a number; 0 without one.
double EBANKFORG(const rt::Value& work);

// The notice mark written for a notice of `level` printed on `day` over the field's old content.
std::string noticeMark(const std::string& old, rt::Date base, rt::Date day, char level);

}  // namespace vab::finance::debtors
