// The stock written as an XML file for an outside reader: "RAKTAR.XML" in the data directory,
// one TETEL element per warehouse and article whose current quantity is not zero.
#pragma once

#include <string>
#include <string_view>

namespace vab::ledger {

// RAKTOXML(): condenses the stock table into a work table of its own (warehouse, article,
// current quantity, current value; unique in the work directory, removed on every way out) and
// writes "RAKTAR.XML" from it: the XML declaration, UTF-8, the root RAKTAR and a TETEL per work
// record, every value escaped. The file is written under a temporary name and renamed over the
// earlier one, so a reader never sees half of it; the clerk is told how many items went, and a
// failure is said (the old file stays).
void RAKTOXML();

// The text as XML character data: "&", "<", ">", quotes escaped, the control characters that
// XML 1.0 forbids dropped (tab, line feed and carriage return stay).
std::string xmlText(std::string_view text);

}  // namespace vab::ledger
