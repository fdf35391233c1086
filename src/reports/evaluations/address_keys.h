// The partner's address in the three-part form of the delivery-planning installation
// (town|postcode|street, a delivery address starting with its postcode) turned into what the
// lists show and sort by: the county-postcode key of a delivery area, the one-line address and
// the name-and-address column of the partner pickers.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// PIRSZAM: the 9-character county-postcode key of the partner with code `cVevo`.
std::string PIRSZAM(const rt::Value& cVevo);
// ZACIMKIF: the one-line address of the partner; the phone follows unless `noPhone` is set.
std::string ZACIMKIF(const rt::Value& cVevo, const rt::Value& noPhone = {});
// NEVCIMKIFP: name and address of the current record of the selected partner area.
std::string NEVCIMKIFP();

}  // namespace vab::evaluations
