// The fast path of item-table queries: a criterion on a field of the document header (invoice
// date, partner...) shown in the item list through a look-up column is applied through an index
// of the header table, and the query visits only the lines of the documents found.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// The document numbers of the headers that meet the first criterion the header's indexes can
// apply (in the index order of the criterion's field, then value by value for further values),
// or an empty array. With numbers, `nDel` receives the criterion's place among the set rows.
// Only date and number criteria take this path, and only in the forms whose collection selects
// exactly what the item-by-item test would; every other row stays a test of the scan.
rt::Value TGGYORSIT(const rt::Value& criteria, const rt::Value& fields, int& nDel);

}  // namespace vab
