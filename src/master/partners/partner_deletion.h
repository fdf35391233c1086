// Deleting partners: the reference check, the deletion mark of a browse row and the physical
// removal of the marked partners.
#pragma once

#include "platform/rt/value.h"

namespace vab::partners {

// True when no document refers to the partner; otherwise says where it is referred to.
bool PTOROLHETO(const rt::Value& code);
// Marks the current partner deleted (when nothing refers to it) or recalls a marked one.
void PARTTOROL();
// Removes the marked partners for good, after recalling those that documents refer to.
void PARTCLEAR();

}  // namespace vab::partners
