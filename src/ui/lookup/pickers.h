// The pickers from which a code is chosen: any code table (KODEDIT), articles (CIKKEDIT) and
// partners (VEVOEDIT), each a browse that hands back the chosen code and its description; the
// cell check of browses (KSELL) and a few small helpers of the pickers.
#pragma once

#include "platform/rt/value.h"

namespace vab::lookup {

// A window number as the code-table picker's window: 1 narrow, anything else wide; an array
// stands as it is.
rt::Value KODEDITABL(const rt::Value& window);
rt::Value KODEDIT(rt::Args a);
rt::Value CIKKEDIT(rt::Args a);
rt::Value VEVOEDIT(rt::Args a);
bool KSELL(const rt::Value& table, const rt::Value& order, const rt::Value& window, const rt::Value& columns);
void PARKERES(const rt::Value& order);
void BEVALASZT();
void ORDERREST(const rt::Value& order);

}  // namespace vab::lookup
