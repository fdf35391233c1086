// Hungarian tax numbers of partners: the entry check of the partner form, the accepted area
// codes, whether the installation checks on entry, the personal tax identifier that private
// persons give instead, and the check of every stored number.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::partners {

// The entry check: `number` NIL takes the active entry's value; `required` refuses an empty one
// (without a message). Shows at most one message.
bool ZTADOSZAMELL(const rt::Value& number = {}, const rt::Value& required = {});
// The two-character area code is one of the 43 accepted ones (02-20, 22-44, 51).
bool JOADOTERULET(std::string_view area);
// A logical argument answers itself; otherwise the installation switch, the marker file
// "ADOSZELL.TXT" or the online invoice log table switch the entry check on.
bool ADOSZELLKELL(const rt::Value& forced = {});
// The personal tax identifier: ten digits beginning with 8, the tenth the check digit
// (sum of digit i times i for i 1-9, mod 11; a remainder of 10 is never issued).
bool personalTaxIdOk(std::string_view id);
// The lines of the stored-number check for the open partner table, as the error window shows
// them ("" when every checked number passes or the table has no tax-number field).
std::string taxNumberErrors();
// Menu run: checks every Hungarian partner's stored tax number and shows the faulty ones.
void ZTADOSZAMELLMIND();

}  // namespace vab::partners
