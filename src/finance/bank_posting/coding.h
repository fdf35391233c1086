// The account coding of a stored bank document: the coding window BBIZ_KONT, the coded mark
// BBKONTOK, the ledger account of an own bank account BANKFOK, the coding list BBIZ_K_LST with
// its criteria test BBKKELL. The field and column rules the coding screens attach live in
// coding_rules.h.
//
// Every routine is registered under its own name; BBIZ_K_LST is a menu entry point.
#pragma once

#include <string>
#include <utility>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// The arguments of BBIZ_KONT, all optional.
struct CodingArgs {
  rt::Value partnerEditable;  // 1 not empty: the partner can be changed (unless invoices are linked)
  rt::Value side;             // 2 side letter of the account memory file: "K..." line 1, else line 2
  rt::Value memoryFile;       // 3 name of the account memory file ("BBBNKKTG.TXT" and its kin)
  rt::Value generated;        // 4 a generated line: no "NBM" credit entry, no closing question
  rt::Value fromList;         // 5 from the coding list: credit from the bank, KontOkMsg marks
};

// BBIZ_KONT: the coding window on the current record of BANKBIZ (the selected work area). Leaves
// the record unlocked and current, the window closed. False when the window did not open (the
// question answered no, the record lock refused, no BANKBIZ in hand) or was left without saving.
bool BBIZ_KONT(const CodingArgs& args);

// BBKONTOK: the current record of the selected table marked as coded under its record lock:
// BBKONTELL := "I" (a trace entry of kind "K" with the change trace on), else in a compensation
// installation field 33 := "K", 35 := nRogz, 38 := today. False when nothing was written.
bool BBKONTOK();

// BANKFOK(account): SFOKSZAM of the own account's SBANK record (empty when not found).
std::string BANKFOK(const rt::Value& account);

// The account memory file `file` (a name on the data path, no directory) with the debit account
// `account` on side `side`: "K..." line 1, anything else line 2. Two 9-character lines, CR LF
// between them, none after the second; unchanged when the side's line already holds it; written
// whole through a temporary file and a rename. A name that is not a plain file name is refused.
bool writeAccountMemory(const std::string& file, const std::string& side, const std::string& account);
// The two lines of an account memory file, each padded to 9 (blanks where unreadable).
std::pair<std::string, std::string> readAccountMemory(const std::string& file);

// BBIZ_K_LST(lPartIs): the list of bank documents to be coded (menu entry).
void BBIZ_K_LST(const rt::Value& lPartIs);
// BBKKELL(aFelt): the current BANKBIZ record meets the criteria (an empty upper date bound is
// set to its lower one in aFelt itself). `bankCriterion`: the list has "Kivonat bankja".
bool BBKKELL(const rt::Value& aFelt, bool bankCriterion);

}  // namespace vab::finance::bank
