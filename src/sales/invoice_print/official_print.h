// The print type of an invoice: a test print, which marks nothing, or the official print that
// issues it. An invoice whose data must reach the tax authority is printed officially only once
// its online check and submission have gone through; it is then registered for reporting.
#pragma once

#include "platform/rt/value.h"

namespace vab::sales {

// SZLANYTIP(@nPldPos, lNoBox, @lPdf) on the current header record: 0 nothing is printed, 1 a
// test print, 2 an official print, 3 an official print to a company (or without a test print).
// `pldPos` gets the position of SZLAPLD (0 without it: a delivery note, always 1). With `noBox`
// not empty no choice is offered. `pdf`, when given, is set when the PDF entry was chosen.
int SZLANYTIP(rt::Value& pldPos, const rt::Value& noBox = {}, rt::Value* pdf = nullptr);

// NINCSPROBA: no test print is offered ("SZPPROBN.TXT" is there); kept for the run.
bool NINCSPROBA();

namespace official_print_detail {
// Forgets the answer kept for the run (tests).
void reset();
}  // namespace official_print_detail

}  // namespace vab::sales
