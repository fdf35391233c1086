// The goods-movement voucher in the layout of the VOZOVE installation (FVOZNYOM): goods first
// and returnable packaging after them, each block with its subtotal of values with VAT, a grand
// total, the returned-packaging form and the signature lines.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// key: the first line's document number, or in voucher mode (byVoucher not empty) the voucher
// number; grossNoForm not empty: gross prices without asking, and no returned-packaging form.
void FVOZNYOM(const rt::Value& key, const rt::Value& byVoucher = {}, const rt::Value& grossNoForm = {});

// Article numbers from "8000" up to, not including, "9000" are returnable packaging.
bool isPackaging(const rt::Value& article);

}  // namespace vab::stock
