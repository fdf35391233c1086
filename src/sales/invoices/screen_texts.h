// Screen texts of the invoice and delivery-note editors and their small checks: the hand-typed
// cash-invoice number, the pro-forma print of a delivery note and the line value as text.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales {

// The text of a code ("1" ... "15") in the current language; any other code the empty text.
std::string SZ_WMG(std::string_view code);
// True when the typed number may be given to a new hand-numbered cash invoice.
bool NINCSSZLA(const rt::Value& number);
// Prints the current row's document as a pro-forma invoice.
void PRPROFORMA(const rt::Value& number);
// The net value of the current line of the work area, as text 11 wide (12 under "B.I").
std::string ARSZAM(const rt::Value& unused, const rt::Value& area);

}  // namespace vab::sales
