// The pass loop the item lists of incoming supplies, customer orders and own orders run on: the
// list's criteria window (its setup), the sort order, the query into a work table, the browse of
// the lines with their totals (Enter views the line's document), the work table erased; then the
// criteria window again, until Esc there.
//
// The setup answers the five parts of a list: {criteria values (empty after Esc), query fields,
// sum columns, browse columns, heading (title and criteria text)}.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

// `table` is the item table's descriptor, current in the task at order 1; `enter` the browse's
// Enter block. The heading with the sort text is this window's title of the table for the time
// of the browse; the shared descriptor keeps its own.
void GEN_LST(const rt::Value& table, const std::function<rt::Value()>& setup, const rt::Value& enter);

// The order item lists' criteria window (GENLEV over `table` with the query fields and their
// entry options) and the setup's answer of five parts built from what it gave; `columns` and
// `sums` are the browse's.
rt::Value orderItemCriteria(const rt::Value& table, const std::string& title, const rt::Value& fields,
                            const rt::Value& specs, const rt::Value& sums, rt::Value columns);

// The currency check of the item lists' criteria: KODELLEDIT over the currency table (aDevFile,
// else deviza) with the currency's text shown and picker columns 1 to 3; empty passes.
rt::Value itemListCurrencyCheck();

// A computed numeric column: `value` on the current line through VALTRANSFORM with `picture`.
rt::Value pictured(double value, const char* picture);

}  // namespace vab::doclists
