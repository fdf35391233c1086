// The agent turnover statement: invoice lines chosen by criteria with their margin and agent,
// and the helpers of its margin (the purchase lot of a line and the lot's special price).
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::agents {

// The lot key of the current invoice line: its number and its item number right-aligned in 3.
std::string lineKey();
// RBESZALL(cKey): the lot of the line (link records flagged "S" passed over); 0 when none.
rt::Value RBESZALL(const std::string& key);
// ARRESKERES(cKey): the lot's special purchase price (lot field 10); 0 when none.
double ARRESKERES(const std::string& key);
// RBESZALLIT(cKey): the lot's incoming invoice number (lot field 6); 0 when none.
rt::Value RBESZALLIT(const std::string& key);
// KERARRES(): the current line's margin: its forint net value less its cost (none for a
// negative unit price).
double KERARRES();
// PNEVTDAT(): the customer's short name, a blank and the performance date.
std::string PNEVTDAT();
// UGYNVAL(): the agent picker; the chosen agent's name, "" after Esc.
std::string UGYNVAL();
// UGYNLST3(): the statement.
void UGYNLST3();

}  // namespace vab::agents
