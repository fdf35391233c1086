// Fitting a list to the paper before its first page (pitch, landscape, A3, narrower font), and
// the paper width class and line spacing choices of lists.
#pragma once

#include <string>

#include "platform/rt/value.h"
#include "print/job/print_state.h"

namespace vab {

// Characters per line of a text printer by pitch (1-4) and paper class (1-3).
int paperLineWidth(int pitch, int paperClass);
// PAPIRSZEL(cLine): true when the list is abandoned.
bool PAPIRSZEL(const rt::Value& line);
void PAPIRVALT();
void SORVALT();

// What the fit check decided for the list being printed in this task (kept in its print state).
ListLayout& listLayout();

}  // namespace vab
