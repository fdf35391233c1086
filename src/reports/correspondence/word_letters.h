// Circular letters from word-processor templates (.docx, .odt): each paragraph's "@expr@"
// substitutions filled for one partner or every partner of a list, the filled document printed
// through LibreOffice and the spooler, opened for editing with the desktop's opener, or kept.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::reports {

// SZOVEGCSERE: the paragraph with each expression between two marks replaced by its text value
// (compiled in restricted mode; a refused or failing one reports "Helyettesítési hiba !" and
// gives ""). An unpaired mark reports "Hibás sor !" and gives "". `last` receives the last value.
std::string SZOVEGCSERE(const std::string& paragraph, std::string& last);

// KLWORDKIIR: fills `templ` for the current partner into `target` (with `newName` it is that
// document, asked what to do with; without it a work file that is printed). Answers false when
// the template could not be filled (the message named the file; nothing was written).
bool KLWORDKIIR(const std::string& templ, const std::string& newName);

// WKORLEVEL(work area, @template, @reuse, @all, new document name): see the registered routine.
void WKORLEVEL(rt::Args a);

// Prints a filled document: "soffice --headless --convert-to pdf" into a work folder, then "lp"
// (with "-n copies" above one). Empty on success, else the message (naming the missing program
// and the filled file, which stays).
std::string printFilledDocument(const std::string& path, int copies);

}  // namespace vab::reports
