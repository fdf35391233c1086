// Switches and small helpers of the bank module: the rounding decimals of an own bank account,
// the rate-field markers of an account, the colouring of the due date by day kind, and the two
// installation switches kept for the run.
//
// Every routine is registered under its name (the side-effect-free ones as pure).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// DKEREK: the decimals of the own account's amounts (its SDKEREKIT), else DEVKEREK's default.
int DKEREK(std::string_view account);
// SDKEREKIT: the account's own decimals field; none when the account or the field is missing.
std::optional<int> SDKEREKIT(std::string_view account);
// SDSZORZO: the account's rate field (SBANK field 6); none when the account or the field is
// missing or not numeric.
std::optional<double> SDSZORZO(std::string_view account);

// The three marker bounds of the rate field, each where its users name it.
// At 900 or above: the form's currency arithmetic treats the account as a marker account.
bool rateMarkerFrom900(std::optional<double> rate);
// Above 900: the account keeps no average (KESZETNEM).
bool rateMarkerAbove900(std::optional<double> rate);
// Above 990: the currency stock is not kept for the account.
bool rateMarkerAbove990(std::optional<double> rate);

// SETNAPSZIN: colours entry field 16 of the current form by the date's day kind (Saturday 12,
// Sunday or holiday 11, else 1); an empty date resets it to 1. Always true.
bool SETNAPSZIN(const rt::Value& date);
// The colour SETNAPSZIN gives a date (1 for an empty one).
int dayColour(const rt::Value& date);
// KESZETNEM: the statement's own account is a marker account (rate field above 900) and the
// average is used (NEMATLAGAR false).
bool KESZETNEM(const rt::Value& statement);
// BBELLENORZ: the user firm name begins with "QOX" or "BBELLENO.TXT" is on the data path.
bool BBELLENORZ();
// DEVVALKELL: DEVIZAS is on and "BDEVNEMV.TXT" is not on the data path.
bool DEVVALKELL();
// Forgets the kept switches, as a new start would (tests).
void resetBankSwitches();

}  // namespace vab::finance::bank
