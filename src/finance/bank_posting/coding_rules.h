// The small rules the bank coding screens attach to their entries and columns: the secondary
// account's class rule, the rate checks, the colour of a listed document and the order key of
// the currency balance list's work table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::bank {

// The class rule of the secondary account (first characters compared): a debit account of class
// 6, 7 or 8 takes a secondary account of class 5, or of class 6 unless the debit account is of
// class 6; any other debit account takes one of class 7 or 6.
bool secondaryClassFits(const std::string& debit, const std::string& secondary);
// The VALID of the secondary account: FSZELL(lFelad, .T.) and the class rule against aGet[9].
bool secondaryAccountValid(bool lFelad, const rt::Value& aGet);

// The VALID of a rate entry: above 0. With `recompute` the forint amount is recomputed
// (BKDEVFT, and with `second` BKSZDEVFT too) when it is accepted.
bool rateValid(const rt::Value& rate, bool recompute, bool second);
// The WHEN of the second-currency currency and rate (27, 29): field 28 is not empty.
bool secondCurrencyOpen(const rt::Value& aGet);

// The colour pair of a listed document: {1,2} when `highlight`, else {3,4}.
rt::Value colourPair(bool highlight);

// The order key of a document in the currency balance list's work table: the statement date as
// DTOS (so any date format keeps statement order), with `byDirection` ("BBATERTE.TXT") the
// direction character of the kind, then the serial as Str().
std::string balanceOrderKey(const rt::Value& statementDate, const std::string& kind, double serial, bool byDirection);

}  // namespace vab::finance::bank
