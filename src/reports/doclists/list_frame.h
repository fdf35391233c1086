// What the selective document lists share once their criteria are taken: the sort choice, the
// query into a work table of the pass and its clean-up, the no-data message.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::doclists {

// The sort dialog over `highest` query fields; the chosen sort order, empty after Esc.
rt::Value askSortOrder(int highest);

// One pass's query on the table current in the task: the work area of its result (the
// table's own area when neither a criterion nor a sort is set), the name root the work table
// got, and whether it is a work table of the pass (to delete) at all.
struct QueryResult {
  rt::Value area;
  std::string name;
  int areaNo = 0;
  bool workTable = false;
  bool stopped = false;  // the user stopped the query
  bool empty() const;
};
QueryResult runQuery(const rt::Value& order, const rt::Value& rows, const std::string& nameRoot, const rt::Value& fields,
                     int tableArea);

// The pass's work table erased (its area closed); the table's own area stays open.
void dropWorkTable(const QueryResult& q);

// The no-data message (MMG 2), left out when the user stopped the query.
void sayNoData(const QueryResult& q);

// The time of day as six digits, the root of a pass's work-table name.
std::string nameRootNow();

// An array of the elements of the PUBLIC or PRIVATE array `name` (empty when it is none).
rt::Value copyOfSet(const char* name);

// The footer totals of a list's totalled columns, for the browse's footer list: one {display
// column, block} entry per totalled column that the list shows, each the sum of the column's
// values (a field, a look-up or a computed column) over the rows of work area `workArea`, the
// rows of the table current at the browse reached through the work table's record numbers (or
// that table itself when the list shows it directly). Each value is rounded once to the fillér
// and added exactly. All sums are taken in one walk, at the first footer shown, and kept for
// the browse.
rt::Value footerTotals(const rt::Value& columns, const rt::Value& totalled, const rt::Value& workArea);

}  // namespace vab::doclists

namespace vab::doclists {

// The pass's work table, erased however the pass ends (a runtime error in the browse too).
class PassTable {
 public:
  PassTable() = default;
  ~PassTable();
  PassTable(const PassTable&) = delete;
  PassTable& operator=(const PassTable&) = delete;
  QueryResult q;
};

}  // namespace vab::doclists
