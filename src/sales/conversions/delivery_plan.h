// The delivery plan of one day: a workbook with one row per delivery note (its customer) and one
// column per article holding the delivered quantities, with a totals row; printed on request as
// a PDF of the same rows.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/types.h"
#include "platform/rt/value.h"

namespace vab::sales {

// What a day's plan is made of.
struct DeliveryPlan {
  // The article numbers that get a column: every article not deleted and whose name does not
  // begin with "_", in the article table's order 1.
  std::vector<rt::Value> articles;
  // One per delivery note of the day, in note-number order; each an array of one element more
  // than `articles`: element 1 the customer code, element k + 1 the quantity of article k on the
  // note, or "" when the note has no line of it.
  std::vector<rt::Value> rows;
};

// Collects the articles and the rows of the notes whose completion date is `day`, walking every
// header; `progress` shows the walk in a progress window. False when the article, header or line
// table cannot be opened. The task's current work area comes back as it was.
bool collectDeliveryPlan(const rt::Date& day, DeliveryPlan& plan, bool progress = false);

// The menu function: asks the day, writes "Szall" + yyyymmdd + ".xlsx" into the data directory
// and, when asked, prints the plan.
void SZALLOTABL();
// The quantities of the current delivery-note header's lines into `row` (elements 2 onwards)
// by the positions of their articles in `articles`; lines of other articles are left out.
void SZTETGYUJT(rt::Value& row, const rt::Value& articles);
// A save of the plan that failed: tells the clerk that the file (a text, or the FILENAME of an
// error object) was not saved, and answers .F. so that the caller goes no further with it.
bool SAVEERROR(const rt::Value& error);

}  // namespace vab::sales
