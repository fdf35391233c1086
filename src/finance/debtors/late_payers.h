// The late payers: the invoices that were fully settled after their due date, for the customers
// (sales invoice headers, KESES_LEV) and for the suppliers (supplier invoice headers,
// KESES_LEVS), and the firm's own late payments of supplier invoices (BKESES_LEV), each behind a
// small selection form (KESES_BE, BKESES_BE). The forms create their criteria as PRIVATE
// variables of the calling task; the lists read them by name, select through the query engine
// into a work table of their own and show the headers in a browse. Nothing of a run outlives it.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance::debtors {

// The late payers' form; any non-empty `supplierSide` selects the supplier invoices. `site` is
// accepted and cleared: every site is listed.
void KESES_BE(const rt::Value& site = {}, const rt::Value& supplierSide = {});
// The lists of the late payers; they must run while KESES_BE's criteria exist.
void KESES_LEV(const std::string& title, rt::Value& site);
void KESES_LEVS(const std::string& title, rt::Value& site);

// The own late payments' form and list (the list runs while the form's criteria exist).
void BKESES_BE(const rt::Value& argument = {});
void BKESES_LEV(const std::string& title, rt::Value& argument);

}  // namespace vab::finance::debtors
