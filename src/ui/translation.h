// The texts of the table descriptors gathered into the translation table TRANSDBF (base texts in
// one run, the translations of another language in a later one), the structure listing of one
// table in a text file, and an array written as a tab-separated text file.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// One row per text of every table whose descriptor variable names a .DBF of the data path list.
void DBFLSTSAV1();
// The current language's texts into the translation columns of the rows DBFLSTSAV1 wrote.
void DBFLSTSAVI();
// The error block's end of one table: breaks out of its treatment.
[[noreturn]] void SDBFERROR(const rt::Value& error);
// The trimmed help line of a key (cut or padded to 10) in the help table open in `area`; "" when
// there is none. The current work area stays.
std::string HELPKERES(int area, const std::string& name);
// "<file>.TXT": one 59-character line per field that has a title, two empty lines, one line per
// index.
void DBFSTRUDOK(const rt::Value& descriptor);
// Each row's values as text, each followed by a TAB, the row ended by CR LF; the whole file at
// once.
void ZTARRAYSAV(const rt::Value& rows, const std::string& file);

}  // namespace vab
