// Printer control strings by number. On a character printer a number is the printer type's own
// byte string from the printer table PRINTDEF (or the built-in ESC/P list); in graphic printing
// it is a marker that the text output turns into a font change; on the PDF object the change is
// made at once. Besides: the legacy numbering, the printer type browse, the page-length sequence,
// sending codes out of band, the printer-ready question and the small print switches.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// The 20 built-in strings (code k at index k - 1).
const std::vector<std::string>& builtInPrinterCodes();
// A cell of the printer table as a control string: trimmed, "{NULL}" as one byte 0 (what follows
// the first marker is dropped).
std::string decodePrinterCode(std::string_view cell);

void PR_DB_GEN();
void PR_LOAD();
// Whether the print goes to the graphic printer: SMGrafic as the running routine sees it, so a
// print run that declares it PRIVATE for its own job changes it for that job's task alone.
bool graphicPrint();
std::string PR_V(int code);
std::string PR_VEZ(int oldCode);
std::string PDF_PR_V_GEN(int code);
void PR_DEF(const rt::Value& any = {});
std::string P_FELLAP(int line);

std::string PRINTCODES(const std::string& codes);
bool PRINTEROK();
bool FMEGALLIT();
bool VANBLOKK();
bool VANLANDSCAPE();
void GPREGZAKT();

namespace detail {
// Forgets the loaded codes (tests).
void resetPrinterCodes();
}

}  // namespace vab
