// Pieces of text shared by the cash-invoice report's page A and pages B.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vab::finance::vat::report_text {

// A value that has not passed RTRIMW (a number, a code, a postcode) made safe between two tags:
// "&", "<" and ">" as entity references, everything else as it is.
std::string plain(std::string_view text);
// One field of the form: six blanks, <mezo eazon="id">value</mezo>, CR LF.
std::string mezo(const std::string& id, const std::string& value);
// The amount rounded half away from zero to whole units, as text without blanks ("-13").
std::string wholeUnits(double amount);
// The fifth character of an invoice number ("" for a shorter one).
std::string fifthChar(std::string_view number);
// An address text split with the street (CIMBONT) into {postcode, town, street name, house
// number, street type}, each ready for an element.
std::vector<std::string> shopAddress(const std::string& address);

}  // namespace vab::finance::vat::report_text
