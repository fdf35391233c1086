// The vouchers of one closing period, read-only: a date range or a range of voucher numbers, for
// one desk or for all; and the two small texts of a voucher that the voucher lists and prints
// use, the one-line text of its items and the names of its signatories.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::closing {

// PTAR_DLST(dTol, dIg, nPenztar): date mode when `from` is a date (order 2, soft seek of
// `from`), else number mode (order 1, soft seek of `from`); `desk` empty or NIL for all desks.
// "Az adott időszakban nem készült pénztárbizonylat !" when nothing falls into the range.
void PTAR_DLST(const rt::Value& from, const rt::Value& to, const rt::Value& desk = {});

// SZOVV(xSzam): the voucher's item texts 1, 2, ... (up to the form's item rows, stopping at the
// first missing item), trimmed and joined by ";", padded or cut to 33 characters.
std::string SZOVV(const rt::Value& number);

// SZEMKIF(nPos): the name of the person whose code the current PTARFEJ record holds in field
// nPos (8 issuer, 9 checker, 10 authoriser, 11 cashier); the empty name when not found.
rt::Value SZEMKIF(int fieldPos);

}  // namespace vab::finance::closing
