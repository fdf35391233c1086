// The signed gross total of a sales invoice header net of a deducted advance.
// Both routines only read and are registered under their names as pure.
#pragma once

#include "platform/rt/value.h"

namespace vab::finance::settle {

// SZLA_OSSZ(xCurrency): of the current record of the selected sales invoice header (SZLAFEJ or a
// table of its layout): field 12, or with a non-empty xCurrency the currency total (nSzDevPos +
// 2); under VANELOLEGCIKK less the advance deduction (at most the base; under ELOLEGLEHETTOBB
// ABS(base - deduction)); times ELOJEL, rounded to the default decimals (DEVKEREK).
double SZLA_OSSZ(const rt::Value& currency = {});

// SZLAOSSZKIF(xInvoice, lCurrency): ABS(SZLA_OSSZ) of the SZLAFEJ record with that number, 0
// without one; the caller's work area, order and record stay.
double SZLAOSSZKIF(const rt::Value& invoice, const rt::Value& currency = {});

}  // namespace vab::finance::settle
