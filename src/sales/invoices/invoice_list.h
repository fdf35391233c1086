// The list of stored invoices or delivery notes: pick one to change, cancel or view in the header
// editor, to print, or to print its payer's envelope; with hot keys for the neighbouring jobs.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// lNyom: a mode number (2 change, 3 cancel, 4 view), true the print list, else the envelope list;
// lSzall: delivery notes (when the installation has them); lTetMod: handed to the editor.
void SZAMLALST(const rt::Value& lNyom = {}, const rt::Value& lSzall = {}, const rt::Value& lTetMod = {});

}  // namespace vab::sales
