// The help table HELP: one row per help key (the upper-case name of an entry field, first 10
// characters) with a help line for the status line and a long help for the help window, in
// Hungarian and optional language columns. A key met for the first time gets its row at once,
// so its help can be written later.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// Alt+F1: help editing.
inline constexpr int kAltF1 = 589936;
// The help table's descriptor (the PUBLIC "Help"); NIL before the help is set up.
rt::Value helpDescriptor();

// Start-up: the PUBLIC descriptor Help, the collection switch, the merge of a delivered
// supplement HELPKIEG (deleted once merged), and Alt+F1 for the help-line editor.
void HELPSET(const rt::Value& lCollect, const rt::Value& lNtx = {});
bool HELP_ON();
// Gives each entry field of the list its help record {status line, help line, record number}.
void HELPCOLLECT(const rt::Value& aGets, const rt::Value& aDesc = {}, const rt::Value& nFrom = {},
                 const rt::Value& nTo = {}, const rt::Value& aNames = {});
void HELPCLOSE();
// The help line of a key in the current language ("" when none); nRec receives the row's
// record number (a new row is made for a new key).
std::string HELPCOLL(const rt::Value& cKey, rt::Value* nRec = nullptr);

// The column of the language: base ("HELPTEXT" or "HELPMEMO") alone, or with "N"/"A" when the
// language is German/English and the current table has that column. Returns its position.
int helpLanguageColumn(std::string_view base);
// A stored help text as shown: trimmed, older DOS letters made proper.
std::string helpShown(const rt::Value& stored);

}  // namespace vab
