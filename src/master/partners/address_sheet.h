// The clean-up of a spreadsheet of partner addresses: combined address texts of columns C and F
// split into town, postal code and street, a few town abbreviations expanded, and the second
// address filled from the first where the two are the same. The chosen workbook is never
// overwritten: the result goes beside it with "m" before the extension, as an .xlsx.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::partners {

// Where the town name of an address text ends: its first blank, or a comma or dot before it;
// 0 in a text without a blank.
int VANELVCHAR(const rt::Value& text);
// The name of the cleaned workbook: "m" before the chosen file's extension (never in a folder
// name), always .xlsx.
std::string cleanedWorkbookName(const std::string& chosen);
// Cleans the first sheet of the workbook at `path` (.xls or .xlsx) into cleanedWorkbookName(path);
// empty on success, else what went wrong.
std::string cleanAddressWorkbook(const std::string& path);
// The menu entry: the clerk picks the workbook.
void PARTEXP();

}  // namespace vab::partners
