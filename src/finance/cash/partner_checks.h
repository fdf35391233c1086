// The partner and the signatories of a cash voucher: the partner name filled from its code, the
// partner required where an item is booked on an account-current ledger card, a signatory who
// must be a known person entitled to sign in the role, and the partner's tax number as a short
// bracketed text.
#pragma once

#include <string>

#include "finance/cash/voucher_items.h"
#include "platform/rt/value.h"

namespace vab::finance::cash {

// PPPARTKI(code[, flag]): with an entry field active and a code other than 0, the name
// (aGet[5]) is the partner's name when it is empty, or, with the flag, when the user changed
// the field. Always true.
bool PPPARTKI(const rt::Value& aGet, const rt::Value& code, bool flag, bool fieldActive, bool fieldChanged);
// PPPARTELL(code): with ledger posting on (lFelad) and no partner, false and said when one of
// the filled item rows (rows up to the first empty account) is booked on an account of
// category 3 (FOKSZ field 4).
bool PPPARTELL(const rt::Value& aGet, const rt::Value& code, const ItemLayout& l);
// V_SZEMN(role, element): the signatory at aGet[element] holds the role letter ("K" issuer,
// "E" checker, "U" authoriser, "P" cashier) in its rights (SZEMELY field 3); an empty
// signatory passes. The code check against SZEMELY (with its picker) runs first.
bool V_SZEMN(const rt::Value& aGet, const std::string& role, int element);
// PADOSZAM(code): "(Adószám:" + PADO as stored + ")", "" for no partner, an unknown one, a
// table without PADO or an empty tax number.
std::string PADOSZAM(const rt::Value& code);

}  // namespace vab::finance::cash
