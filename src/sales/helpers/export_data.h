// The extra data of an export invoice or delivery note (delivery terms, packing, bank, transport,
// contract), asked before printing and kept in small text files so that it is offered again.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZEGYEBBE(cNumber, cLang, cNote): the 13 export-data elements (element 11 a date), read from
// the document's or the default file, edited in a form and written back unless left with Esc.
// The header table of the document is the current work area.
rt::Value SZEGYEBBE(const rt::Value& cNumber, const rt::Value& cLang = {}, const rt::Value& cNote = {});

}  // namespace vab::sales
