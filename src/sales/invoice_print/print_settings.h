// The invoice print settings: the menu that gathers them, the dialogs of a document kind's first
// printed row and column and of the copies printed right after a document is made (each kept in
// a small text file of the data directory), and the choice of a frame around the invoice header.
// The dialogs serve other document kinds too, with their own titles and files.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The first printed row and column kept in a position file ("PRSZAMLA.TXT" for invoices).
struct PrintPosition {
  double row = 0, col = 0;
};

// The position a file holds (its two lines; a line that is missing or no number reads as 0), or
// the defaults when the file is not found on the data path list (an empty default counts as 0).
PrintPosition readPrintPosition(const std::string& file, const rt::Value& row0, const rt::Value& col0);
// The copies a copies file holds (its first line), 1 when the file is not found.
double readCopies(const std::string& file);

// NYPOSSET(cSzov, cFile, nSor0, nOszl0): asks for the first row and column and, when accepted,
// writes them as "row CR LF column". Esc leaves the file as it was.
void NYPOSSET(const rt::Value& title, const rt::Value& file, const rt::Value& row0, const rt::Value& col0);
// NYPLDSET(cSzov, cFile, cLabel): asks for the number of copies (1 to 9) and, when accepted,
// writes it as the whole file.
void NYPLDSET(const rt::Value& title, const rt::Value& file, const rt::Value& label = {});
// The actions that open those dialogs with fixed arguments.
rt::Value NYPOSBLK(const rt::Value& title, const rt::Value& file, const rt::Value& row0, const rt::Value& col0);
rt::Value NYPLDBLK(const rt::Value& title, const rt::Value& file);

// The menu "Számlanyomtatás beállítása": format, position, copies, copy text and header frame,
// shown again after each setting until Esc.
void SZNYMENU();
// SMPKeret: whether a frame is printed around the invoice header (offered only with graphic
// printing); saved with the settings. Esc changes nothing.
void SZNYKERET();

}  // namespace vab::sales
