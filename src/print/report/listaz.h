// LISTAZ: the list printer in which the business lists end. It takes a table or a query work
// table with its columns and sums, asks or takes the output and the list type, prints the rows
// with group subtotals and a grand total (or writes them to a text file, a table or a
// spreadsheet), completes the output and puts back every setting it changed.
#pragma once

#include "platform/rt/value.h"

namespace vab::report {

// The 17 arguments in their order; xJob (15) and nPage (17) are written back when the caller
// passed them by reference.
void LISTAZ(rt::Args args);

}  // namespace vab::report
