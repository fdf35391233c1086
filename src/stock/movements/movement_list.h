// The movement list browse: all movement lines (modify, delete, view), the vouchers between
// sites (one row per voucher) and the movements of one article; the lines of one voucher, the
// receiver and sender columns and the in-cell price change of a receipt.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::stock {

void FORG_MOD(const rt::Value& nKod);
void FORG_LST(const rt::Value& nSzam, const rt::Value& nKod, const rt::Value& lBiz = {});
void FORGMEGT(const rt::Value& voucher, const rt::Value& columns);
std::string FORGATV(const rt::Value& direction);
// The in-cell price change of a receipt: accepted above 0, and the value difference posted to
// the stock under the record's lock before the new price is written.
bool FARMOD();

}  // namespace vab::stock
