// The field lists of three line tables, the checks of an entered quantity and price, the
// statistical-code picker of the partner list, and the one-off widening of two invoice header
// fields for one installation.
#pragma once

#include "platform/rt/value.h"

namespace vab {

rt::Value SZTSTRU();
rt::Value BSZTSTRU();
rt::Value FORGSTRU();
bool MEELL(const rt::Value& quantity);
bool ARELL(const rt::Value& price);
void OSZTKODKER();
void KPVEVOCONV();

}  // namespace vab
