// Workbooks of the older binary format (the 97-2003 one, a compound file): only read, never
// written. Such a file is told apart by its content, whatever its name.
#pragma once

#include <string>

#include "platform/office/xlsx_sheet.h"

namespace vab::office {

// True when the file at `path` begins with the compound-file signature.
bool isXlsWorkbook(const std::string& path);

// Reads the cells of the first sheet (in the workbook's sheet order) of the .xls at `path`, in the
// shape `readFirstSheet` gives: texts, numbers (a logical as 1 or 0; a date or time as its
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" text), sparse cells. Empty on success, else
// what went wrong: a damaged, truncated or password-protected file, or a sheet beyond the limits.
std::string readXlsFirstSheet(const std::string& path, SheetData& out, const SheetReadLimits& limits = {});
// The number of sheets of the .xls at `path`. Empty on success, else what went wrong.
std::string xlsSheetCount(const std::string& path, unsigned& count);
// The same for sheet `index` (from 0); a workbook with fewer sheets is an error.
std::string readXlsSheet(const std::string& path, unsigned index, SheetData& out, const SheetReadLimits& limits = {});

}  // namespace vab::office
