// The criteria window of the evaluations: GENLEV over one table, a row a criterion and the
// row titles from the first column, the window left open for the caller to close; and the
// records of the table that the list made from the criteria holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "reports/doclists/list_frame.h"

namespace vab::evaluations {

struct Criteria {
  rt::Value values;     // GENLEV's answer as it stands: NIL where there is no window
  std::string heading;  // the criteria in words, for the list's heading
};

// The window over table `desc` at `window` with the title, the rows `specs` and their entry
// controls; `toCol` the column of the "to" entries and `charWidth` the character width. Where
// the window is missing, `missing` (when given) names it to the user.
Criteria askCriteria(const rt::Value& desc, const rt::Value& window, const std::string& title, const rt::Value& specs,
                     const rt::Value& controls, int toCol, int charWidth, const std::string& missing = {});

// The table's records that the list `q` holds, in the list's order (the table's own records, in
// its order, where the list is the table itself); the list's work area is left at its end.
std::vector<std::uint32_t> chosenRecords(const doclists::QueryResult& q);

}  // namespace vab::evaluations
