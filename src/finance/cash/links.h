// Linking existing cash vouchers to the invoices they pay: the share-out of a voucher's unlinked
// remainder over the marked invoices, its checks and confirmation, and the no-data message.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::finance::cash {

// PB_PONT2(voucher number, @aFizFt, aSelected, cFiz, cF, cSzlaT, cDev): links the current PTARFEJ
// record to the invoices. The voucher record is locked from reading its linked total until its
// links are written, so two stations sharing one remainder never link more than it. aFizFt
// (array of amounts to pay) is reduced by what was linked, and put back on every other way out.
// The current record of PTARFEJ is the one it had on entry.
void PB_PONT2(const rt::Value& number, const rt::Value& aFizFt, const rt::Value& aSelected, const rt::Value& cFiz,
              const rt::Value& cF, const rt::Value& cSzlaT, const rt::Value& cDev);

// PB_PONT(cFiz, aX, @aFizFt, aSelected, cF, cSzlaT, cDev): "HUF" counts as no currency; the
// partner's voucher list (PB_PONT3).
void PB_PONT(const rt::Value& cFiz, const rt::Value& x, const rt::Value& aFizFt, const rt::Value& aSelected,
             const rt::Value& cF, const rt::Value& cSzlaT, const rt::Value& cDev);

// PB_PONT3: the partner's vouchers of the kind (and of the currency's desk) with an unlinked
// remainder over a work table; Enter links the row's voucher (PB_PONT2). The list's title goes to
// the browse; the shared descriptor stays as it is.
void PB_PONT3(const rt::Value& cFiz, const rt::Value& x, const rt::Value& aFizFt, const rt::Value& aSelected,
              const rt::Value& cF, const rt::Value& cSzlaT, const rt::Value& cDev);

// NINCSADATP: the no-matching-data message (MMG(0)).
void NINCSADATP();

// BSZASZOV(incoming invoice number): the description of the invoice's first line, "" without one.
std::string BSZASZOV(const rt::Value& number);

// The settlement routines a save or a linking needs are there; otherwise the first missing one
// is named to the user and the answer is false (nothing may be written then).
bool linkRoutinesPresent();

}  // namespace vab::finance::cash
