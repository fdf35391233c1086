// Small shared routines of the document modules: the program-wide switches that read memory
// variables, the own site's fields, the changed-price list's path, the partner form's extra field
// and the key-name ordering.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::tools {

// The settlement-price switch: lElszAr when it exists, else false.
bool ELSZARAS();
// True unless nRogz is a number below 8.
bool NERTILL();
// TELEPMEZO(n): field n of the own site's record (TelepSzam in tphely).
rt::Value TELEPMEZO(int field);
// "ARVALT.TXT" in the data directory, or "..\ARVALT.TXT" when the data directory's path holds
// the sibling installation's folder word (the setting SMArvMappa; empty: no sibling).
std::string ARVALTFILE();
// The position of PFIZMOD in the partner table, 0 without it; the task stands where it stood.
int PFIZMODPOS();
// ",F1,F2,F10": the comma-separated key names ordered by their number.
std::string FKEYSORT(const std::string& names);
// The extra partner field named by a marker file (line 1 its number, line 2 its title).
void PARTMEZOBV(const std::string& file, const rt::Value& title);
// Tells that a dynamic library is missing.
void PODLLHIBA(const std::string& library);

}  // namespace vab::tools
