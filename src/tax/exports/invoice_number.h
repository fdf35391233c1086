// The number of the invoice a corrective or storno invoice refers to, found in its note.
#pragma once

#include <string>

namespace vab::tax::exports {

// SZSZAMKERES: the invoice number in the note ("H:", "S:", "#" or none before it), recognised
// by its value: the band of this system's numbers, or under monthly numbering (the routine
// HaviSorsz answering true for "SZLAFEJ") a year, a month letter and five digits; "" when none.
std::string SZSZAMKERES(const std::string& text);

}  // namespace vab::tax::exports
