// The extra data of an export invoice or delivery note (delivery terms, packing, bank, transport,
// contract), asked before printing and kept in small text files so that it is offered again;
// and the block that prints it below the items.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZEGYEBBE(cNumber, cLang, cNote): the 13 export-data elements (element 11 a date), read from
// the document's or the default file, edited in a form and written back unless left with Esc.
// The header table of the document is the current work area.
rt::Value SZEGYEBBE(const rt::Value& cNumber, const rt::Value& cLang = {}, const rt::Value& cNote = {});

// SZCSOMNYOMW(nLanguage, xNoLoading): the export block (loading place, bank details, packaging)
// on the fixed page of the graphic export header, with the copy number or the firm lines at the
// foot; reads the printout's aAdat, K_ROW and K_POS and sets its nTetelVeg to the row the block
// ended on. A non-empty second argument leaves the loading place out.
void SZCSOMNYOMW(const rt::Value& language, const rt::Value& noLoading = {});
// SZCSOMNYOMP(nLanguage): the export data as one block flowing down from the print row.
void SZCSOMNYOMP(const rt::Value& language);

}  // namespace vab::sales
