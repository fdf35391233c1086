// The agents' turnover reports over the outgoing invoice lines of a period: per agent and
// product group with purchase value and profit, per agent with a column per group, one row per
// line with the commission, per article and agent over the period and the year, and one row per
// line with the commission that the product group grants for the line's discount.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::agents {

void UGYNLST1();
void UGYNLST2();
void UGYNLST5();
void LISTAGEN();
void UGYNLST4();

// CZCSOPJUT(cGroup, nDiscount): the commission percentage that the product group grants for a
// line discount: the first band (fields 3 to 8, the limit in the field name from its sixth
// character) whose limit is not below the discount; 0 when none or the group is not there.
double CZCSOPJUT(const rt::Value& group, double discount);

// The position of the invoice's own agent in the open invoice header area: UGYNOK, else
// SZUGYNOK, else UGYNPOS's answer.
int headerAgentPos(int headerArea);

}  // namespace vab::agents
