// A partner's address as printouts take it: PARTCIM gives the text of the partner with that code
// (parts joined by CR LF: city, postcode, street, and for the one-field-per-part layout the P.O.
// box's postcode and number); CIMGEN gives the five address lines of the current record, offering
// the mailing address when the record has one.
#pragma once

#include <array>
#include <string>

#include "platform/rt/value.h"

namespace vab::correspondence {

// The address text of the partner with the code; "" when no partner has it or the partner
// table keeps its address in none of the known layouts. Leaves the partner table in order 1 on
// the sought record and the caller's work area current.
std::string PARTCIM(const rt::Value& code);

// City, postcode, street, and the P.O. box's postcode and number (only when `withPoBox` is given
// and the free text has both; padded to 79). Without `withPoBox` a P.O. box replaces the street.
std::array<std::string, 5> CIMGEN(const rt::Value& withPoBox = {});

}  // namespace vab::correspondence
