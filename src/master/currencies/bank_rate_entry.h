// Rate model 2: the rates of one bank for one day entered in a work table of their own, one row
// per currency, and written back into ARF (DEVFELV1); the stored rates listed, all of them or
// those of one bank and day (DEVLIST1).
#pragma once

#include "platform/rt/value.h"

namespace vab::currencies {

// dDat the day, cBank the bank (blank-padded), fill: the fill-in mode (every rate column typed
// in the cell). While the entry runs, `arfm` names the work table in this task only.
void DEVFELV1(const rt::Value& dDat, const rt::Value& cBank, const rt::Value& fill = {});
// An empty dDat lists every rate by bank, date and currency; otherwise the bank's rates of the day.
void DEVLIST1(const rt::Value& dDat, const rt::Value& cBank);

}  // namespace vab::currencies
