// The partner of an order that arrived from the webshop: found by its webshop customer number
// (moved into the code range from 7000000 on) or by name and address, created when missing.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// The code range of webshop customers: a customer number below it is moved into it.
constexpr double kWebshopCodeBase = 7000000;

// FPARTKERES(aCustomer): leaves the partner code in element 1 of the customer array, appending
// or (after an explicit "I") overwriting one partner record. False when no code stands: the
// code does not fit the fields that hold partner codes (nothing is written then), the counter
// was given up or the new partner could not be appended.
bool FPARTKERES(const rt::Value& customer);

// CIMGENSTR(cAddress): the address's lines 1 to 3 ("|" breaks a line), each trimmed on the right.
rt::Value CIMGENSTR(const std::string& address);

// MEGYEKERES(cTown, cPostcode): the county of the postcode, else of the town; "" when neither is
// in the postcode table (or the installation has none).
std::string MEGYEKERES(const std::string& town, const std::string& postcode);

// Whether a partner code fits every field that holds one: the partner table's code and the
// customer and payer codes of the order headers.
bool partnerCodeFits(double code);

}  // namespace vab::sales::order_intake
