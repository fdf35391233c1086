// The agents' commission: the commission of one invoice line (the standard rule over the
// article's base price, and the flat percentage of one installation), and the settlement list of
// an agent's (or every agent's) invoice lines of a period with the commission of each.
#pragma once

#include "platform/rt/value.h"

namespace vab::agents {

// JUTALEK(nAgtor): the current invoice line's commission in forints, not rounded: 4 % of the
// article's sale price I (field 7 in work area nAgtor) per unit, plus half of what the net unit
// price is above it, times the quantity; 0 for a negative net unit price.
double JUTALEK(int nAgtor);
// JUTALEKH(): JUTALEKSZ() % of the line's net value, rounded to one decimal.
double JUTALEKH();
// JUTALEKSZ(): the flat percentage, read from "UJUTSZAZ.TXT" once a run; 3 without the file or
// when it holds no number above 0.
double JUTALEKSZ();

// UGYNOKBEKER(nUgynPos): the criteria window; {criteria values (empty after Esc), criteria specs}.
rt::Value UGYNOKBEKER(int nUgynPos);
// BELFSZLAF(): "1" when the current line's invoice has no currency code, else "2".
std::string BELFSZLAF();
// UGYNOKLST(): the commission settlement list, asked again after each list until Esc.
void UGYNOKLST();

namespace detail {
// The flat percentage read again at the next call (tests).
void forgetCommissionPercent();
}  // namespace detail

}  // namespace vab::agents
