// Entering, modifying, deleting and viewing one other goods movement (a record of forg), each
// saved change posted to the stock at once; and the loop that enters movements one after another.
#pragma once

#include "platform/rt/value.h"

namespace vab::stock {

// nJel: 1 new, 2 modify, 3 delete, 4 view. True when a movement was saved or deleted.
bool FORG_KARB(const rt::Value& nSzam, const rt::Value& nJel);
void FORG_FELV();

// Whether the date lies in no closed period (NAPDELL; without it the last closed day).
bool openPeriod(const rt::Value& date, const rt::Value& number = {});

}  // namespace vab::stock
