// A partner's contact persons: the list of one partner's persons, the selective list of all,
// the person form, the publication flags of a partner, and the in-cell edit list of partner,
// person and contract lists.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

void SZEMLST(const rt::Value& partnerCode);
void SZEMLEV();
bool SZEMKARB(const rt::Value& partnerCode, const rt::Value& mode);
void KIADVKARB(const rt::Value& mode);
rt::Value VARKODELL(const rt::Value& columns);

}  // namespace vab::partners
