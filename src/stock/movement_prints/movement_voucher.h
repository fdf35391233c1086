// The goods-movement voucher: FNYOM prints the voucher of one movement (a run of lines from a
// document number, or every line of a voucher number) as one print job, on a character printer
// or through the graphic print object; FORGNYOM is its entry from the menu and the movement list.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// FORGNYOM(xKulcs, lBiz): without a key the movement list (Enter / F5 print the current line's
// voucher); with one, the voucher (five copies in one installation, another layout where a work
// file says so).
void FORGNYOM(const rt::Value& key = {}, const rt::Value& byVoucher = {});
// FNYOM(xKulcs, lBiz, nPeldany, xVoz): one voucher as one print job. `byVoucher` is tested for
// emptiness only; `copy` 1..5 prints that copy's label on the first page.
void FNYOM(const rt::Value& key, const rt::Value& byVoucher = {}, const rt::Value& copy = {}, const rt::Value& voz = {});

}  // namespace vab::stock
