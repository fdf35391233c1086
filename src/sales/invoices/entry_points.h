// The menu entries of the invoice and delivery-note module: a new document, and the maintenance
// of the stored ones through their list.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

void SZFFELV(const rt::Value& lJovair = {}, const rt::Value& lKeziSzam = {}, const rt::Value& lSzall = {});
void SZLAFMOD(const rt::Value& lNyom = {}, const rt::Value& lSzall = {}, const rt::Value& lTetMod = {});

}  // namespace vab::sales
