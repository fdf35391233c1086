// The stock of an article in a warehouse computed from the documents: the opening stock at a
// date (MNYITO) and the movement totals of a period laid into a row of the material balance
// (MFORG), the purchase value of a sales line from its lot links (ERTEKSZAM), and the article's
// name and goods group for the balance (AMNEV, AMCSOP).
//
// Both walks count a line by the one rule of the stock rebuild (stock/rules/line_rule.h): a
// line counts from its stock record's opening date on (earlier lines are in the record's opening
// figures), a delivery note only while open (below state 8), a sales line of kind "2" or with a
// negative unit price never; a line whose header is missing is skipped. So the opening stock
// after a fold, and the balance's closing stock, agree with the rebuilt stock.
#pragma once

#include <string>

#include "platform/rt/dates.h"
#include "platform/rt/value.h"

namespace vab::stock {

struct OpeningArgs {
  bool ownWarehouse = false;  // the line's own warehouse field decides where the table has one
  bool lotValue = false;      // sales valued at their lot cost
  bool positioned = false;    // the stock record is the current record of the current work area
};

// The opening quantity of (article, warehouse) before `date`; `value` receives the opening value.
double MNYITO(const rt::Value& article, const rt::Value& warehouse, const rt::Date& date, double& value, const OpeningArgs& how);

// Fills positions 3 .. n - 1 of `row` (n its length) with the movements of first .. last (both
// included). `perKind`: one column per movement kind; `valueMode`: values instead of quantities.
// Returns how many movements had a kind without a column of its own (per-kind mode only); they
// enter no column.
int MFORG(const rt::Value& article, const rt::Value& warehouse, const rt::Date& first, const rt::Date& last, rt::Value& row,
          bool perKind, bool valueMode);

// The purchase value of sales line (document, line) of kind " " (invoice) or "I" (delivery
// note), from its lot links; a link whose lot is missing counts 0. Never negative.
double ERTEKSZAM(const rt::Value& document, const rt::Value& line, const std::string& kind);

// The article's name through HUPPER, and its goods group; empty when it is not found.
std::string AMNEV(const rt::Value& article);
rt::Value AMCSOP(const rt::Value& article);

// (Re)registers the routines by name: for test programs whose other tests stand them in.
void registerOpeningTotals();

}  // namespace vab::stock
