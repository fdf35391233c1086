// Installation switches of the finance helpers. Each is an entry of the installation variant
// registry (sales/helpers/variants.cpp) and is registered under its name there; these are the
// C++ faces of those entries. A switch kept for the run answers its first answer to its end.
#pragma once

namespace vab::finance {

bool LSULAVA();        // the firm name begins with "SULAVA"
bool LKIGI();          // "KIGI"
bool KELLMENTESAFA();  // "TOGAGE", or MAFAKELL.TXT on the data path list (kept)
bool FUNKCIO();        // one of that installation's customer codes (none entered yet)
bool KAVADAZOTI();     // "KAVADAZOTI"
bool PASIMIZ();        // that installation's customer codes (none entered yet)
bool MEDUMEZ();        // "MEDUME"
bool PAGEVKFT();       // "PA-GEV" (kept)
bool PDFSZLAKELL();    // PAGEVKFT, or PDFSZLA.TXT on the data path list (kept)
bool VANKULDES();      // the program file's name contains an "I", upper-cased (kept)
bool DEMIGU();         // "DEMIGU": earlier-day changes allowed below level 9
bool VOZOVE();         // "VOZOVE": accounts 31.. and 45.. accepted without a look-up

}  // namespace vab::finance
