// The smaller decisions of the criteria window's entry fields: the "!" and "#" marks, the saved
// criteria of a saved report put back, the previous criteria repeated (F3), the completed
// controls of numeric and logical criteria, and each field's help key, tooltip and hot keys.
// Entry fields are reached as objects (Subscript, SetData, SetColorBg), criteria rows through
// the window's aFelt and aSortEltol variables.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Background colour indexes of a criterion's "from" field.
inline constexpr int kColourPlain = 0, kColourNegated = 3, kColourEmptyMark = 5, kColourAlternatives = 7;

// Toggles the row's mark (element 4): any mark or alternatives are removed (colour 0), else
// xMark is set ("!" colour 3, .T. colour 5).
void SETFLDCOLOR(const rt::Value& get, const rt::Value& row, const rt::Value& mark);
// Puts the saved criteria text ("12:ABC", "12:100;200", "12:{...}") into aFelt and the entry
// fields; lines for criteria outside range {lowest, highest} or without a sort translation
// entry are left alone, and any line that is not of these forms is ignored. An array value is
// read as a literal only: a saved text never runs.
void FELTSPECFELD(const rt::Value& text, const rt::Value& gets, const rt::Value& range);
// For type "D": the first two values read as yyyymmdd numbers (or texts) become dates.
void AMINTACONV(const rt::Value& row, const rt::Value& type);
// F3: the previous rows into the entry fields (marks and alternatives of shorter rows too) and
// the kept cargo values (marked records) back into this task's work areas of those aliases.
void AFELTISM(const rt::Value& rows, const rt::Value& previous, const rt::Value& gets, const rt::Value& cargo);
// The control with element 3 set to the numeric picture of the empty value's text.
rt::Value LPICGEN(const rt::Value& text, const rt::Value& control);
// aControls[n] := the control of a logical criterion: one value of " NIJY", picture "@!".
void VEZERSET(const rt::Value& controls, int n);
// The criterion's help key: the control's own, the field looked up, or the field's name.
std::string GENLSTHELP(const rt::Value& spec, const rt::Value& control);
// The name of the field that a (chain of) code look-up column(s) finally returns; NIL when the
// spec is no look-up column.
rt::Value GFNAME(const rt::Value& spec);
// The tooltip: the help text and the hints of the field's type and check.
std::string LEVTOOLTIP(const rt::Value& help, const rt::Value& type, const rt::Value& valid);
// The hot keys (F11, F12 of the calling function) that every criteria field keeps.
rt::Value criteriaHotKeys();

}  // namespace vab
