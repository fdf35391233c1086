// Counted quantities brought into a count from outside files: the text export of a handheld
// scanner ("code,quantity" lines ended by CR LF) and workbooks with an article and a quantity
// column. A row handed back is {article, quantity} (sheet rows {article, quantity, 0, 0}); a
// reader answers NIL rather than an empty list when no row was usable.
//
// The scanner's export lives in the folder ZEBEXROL of the task's data directory. An import of
// that file moves it under MENTES below that folder, named by the file's own date and minute
// (LELTAR_yyyymmdd_hhmm.TXT.TXT); the same name found there refuses a second import. The file is
// erased only after its copy has been read back whole; otherwise it stays and nothing is imported.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock::count {

// What one read of a scanner file gave.
struct ScannerRead {
  rt::Value rows;                // the rows, NIL when none
  int unrecognised = 0;          // lines whose code the look-up did not know
  std::string unrecognisedFile;  // where those lines went ("" when none)
  std::string source;            // the file read
  std::string backup;            // its backup path (the scanner's own export only)
  std::string content;           // the bytes read, to check the backup against
};

// The scanner's export in the task's data directory: <data>/ZEBEXROL/LELTAR.TXT.
std::string scannerFile();
// The backup path of the scanner file from its time of last change; "" when it has none.
std::string scannerBackupPath(const std::string& source);
// The file that takes a source's unrecognised lines: the source's folder with "_" before the
// source's name in upper case; never the source itself.
std::string unrecognisedFileName(const std::string& source);

// Reads a scanner text file; `scannerExport` marks the scanner's own export (refused when its
// backup exists). False when the read was refused or the file cannot be read (said here).
bool readScannerFile(const std::string& path, bool scannerExport, ScannerRead& out);
// Moves the scanner's export under its backup name: the folder made, the copy read back and
// compared, only then the export erased. False (said here, the export left in place) otherwise.
bool backUpScannerFile(const ScannerRead& read);

// The rows of the first sheet of the workbook at `path` in the column layout of LELTOSZL.TXT;
// NIL when none, or when the workbook cannot be read (said here).
rt::Value readCountSheet(const std::string& path);
// The rows of each workbook of the chosen one's family (LELT1.XLS: LELT*.XLS) by the number
// that ends each name (1..99): element k holds the rows of file k, NIL when it gave none.
rt::Value readCountSheets(const std::string& chosen);

// LELTTXTOLV(@nUnrecognised, @cUnrecognisedFile, xScanner): an empty xScanner asks for the file.
rt::Value LELTTXTOLV(rt::Value& count, rt::Value& name, const rt::Value& scanner);
// LELTEXCOLV(): one workbook asked for; under LFOGASZ the family of workbooks.
rt::Value LELTEXCOLV();
// LELTOLV(xSource, xScanner): the menu entry; an empty xSource imports a workbook.
void LELTOLV(const rt::Value& source, const rt::Value& scanner);

}  // namespace vab::stock::count
