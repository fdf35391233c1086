// The criteria windows of the item lists and reports, and the small routines they use.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

// Item criteria of invoices, customer orders, incoming supplies, own orders: the criteria result
// {rows (empty after Esc), field list, title, criteria text}. The window stays open.
rt::Value SZLAT_LEV2();
rt::Value RENDT_LEV2();
rt::Value BSZT_LEV2();
rt::Value SRENDT_LEV2();
// Report criteria of the same four (header, partner and article of each line, year and month).
rt::Value SZLAT_KIM2();
rt::Value RENDT_KIM2();
rt::Value BSZT_KIM2();
rt::Value SRENDT_KIM2();
// Whether article-group criteria match exactly: true, or NIL when they match by prefix.
rt::Value CSOPEXACT();
// The question whether criteria of the further table `code` (1-9) are wanted; `table` receives
// the table's name. NIL (table unchanged) for any other code.
rt::Value LEKMMG2(const rt::Value& code, rt::Value* table);
// Item type of the current invoice line: "SZ", "MJ" (negative quantity), "ÉJ" (negative price).
std::string SZLATTIP();

}  // namespace vab::doclists
