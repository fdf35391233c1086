// The small dialog every agent report starts with (a period and a range of product groups) and
// the product-group test of an invoice line.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::agents {

// What the dialog gives: the key that ended it (27 Esc, 3 accepted), the lower and upper group
// codes, the first and last day.
struct PeriodGroupCriteria {
  int key = 27;
  rt::Value groupFrom, groupTo;
  rt::Date first, last;
};

// ADATBEKERO(cTitle): the dialog; the group codes take the type and width of the product-group
// table's code (9 blanks without the table).
PeriodGroupCriteria ADATBEKERO(const std::string& title);
rt::Value toArray(const PeriodGroupCriteria& c);

// AGKELL(nAgtor, cTol, cIg): the current invoice line's article group within the range: any
// group when the lower code is empty; that group alone without an upper code.
bool AGKELL(int nAgtor, const rt::Value& from, const rt::Value& to);

}  // namespace vab::agents
