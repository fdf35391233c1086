// The orders and supplement deliveries due in one delivery week, in address order, for the
// planning of the delivery rounds: the week question, the list's row values and order filter,
// the list itself with its keys (carriers, the round print, the order change) and the opening
// of the document behind a row.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::evaluations {

// HETBEKER: the delivery week asked in a small window; 1 to 53, 0 when none was accepted.
int HETBEKER(const rt::Value& cCim = {});

// The delivery year of a week asked on `today`: next year for an early week asked from October.
int deliveryYear(int week, const rt::Date& today);

// ZARKELL: the current order header may be delivered (its status and special mark allow it).
bool ZARKELL();

// What the row functions of the list share: the areas and the number of order-header rows at
// the top of the work table (the rows after them are supplements).
struct WeekRows {
  int orders = 0;   // work area of the order headers
  int potlas = 0;   // work area of the supplements, 0 without them
  int lastRec = 0;  // order-header rows in the work table
  int work = 0;     // work area of the work table
};

// RMEZOKIF: the value of order-header position `nMezo` for the current work-table row.
rt::Value RMEZOKIF(int nMezo, const WeekRows& rows);
// SZERZKARB: opens the order or the supplement behind the current row for viewing. The list's
// own: the routine of that name called by name edits a contract.
void SZERZKARB(const WeekRows& rows);

// SZIRLIST: the deliverable-orders list of a week.
void SZIRLIST();

}  // namespace vab::evaluations
