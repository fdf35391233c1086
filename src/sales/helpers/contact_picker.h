// The contact person of an order, picked from the names recorded for its partner.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// KAPCSNEV(xPartner, nContactField, nKey): offers the partner's contact persons (field PKAPCS)
// when the installation has "KAPCSNEV.TXT"; with nContactField the chosen name goes into that
// field of aGet and the result is true, else the result is the chosen name (NIL for none).
rt::Value KAPCSNEV(const rt::Value& xPartner, const rt::Value& nContactField = {}, const rt::Value& nKey = {});

namespace contact_picker_detail {
void reset();
}  // namespace contact_picker_detail

}  // namespace vab::sales
