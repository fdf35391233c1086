// Column layouts of a browse kept under a name in the saved-lists table KIMUTVEZ, with the
// criteria of the list-generator run of the same function thread: saving one (Alt+F), choosing
// and applying one (Ctrl+F, or a saved list's column text at the browse's start), and the test
// whether any exists.
//
// A row's key is the browse's base column count followed by the list identification (the menu
// call text of the function thread); its column text lists base column numbers in shown order,
// "*" after a totalled one ("3,1*,5"); its criteria are stored as literal text only and read
// back without compiling (platform/rt/literal.h).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::browse {

// KIMUTPROCN: the list identification: the function thread's cProc; in the main thread the
// routine that called the browse function (KODBR..., TETBR..., AVAL...).
std::string KIMUTPROCN();
// LEVPARAM: the function thread's kept criteria (aLekerd); NIL in the main thread.
rt::Value LEVPARAM();
// FIELDEGYEZIK: the working column list is the base list unchanged.
bool FIELDEGYEZIK(const rt::Value& browseData);
// NEVBEKER: the name form; the trimmed name, "" when left otherwise. `isPrivate` is set only
// when the form was accepted.
std::string NEVBEKER(const std::string& proposal, bool& isPrivate);
// SAVEFLDSEL: saves the browse's working columns (and the kept criteria) under a name.
void SAVEFLDSEL(const rt::Value& browseData);

// The criteria text stored with a layout: one line "n:" + the literal of criterion n's entry per
// kept criterion, "S:" + the literal of the sort choice last; lines joined with CR LF.
std::string criteriaText(const rt::Value& rows, const rt::Value& entries, const rt::Value& sortFields);

// LOADFLDSEL: offers the layouts saved for the browse and applies the one chosen (or all columns).
void LOADFLDSEL(const rt::Value& browseData, const rt::Value& window);
// KIMOSZLSEL: applies the column text of cKimFldSpec and retitles the window with cKimNev.
void KIMOSZLSEL(const rt::Value& browseData, const rt::Value& window);
// VANMENTFLDSEL: a layout exists for a browse with that column list (empty: the current
// table's fields), whoever owns it.
bool VANMENTFLDSEL(const rt::Value& columns);
// LST_FLDSEL: the saved lists of the browse, as a table browse.
void LST_FLDSEL(const rt::Value& browseData);

}  // namespace vab::browse
