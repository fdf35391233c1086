// What the money helpers share inside the finance area: marker-file contents read as values, the
// quiet log line of a content that cannot be used, and field reads of the current record that
// cope with a short table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::finance::money_common {

// The content of a marker file found on the data path list; nothing when it is not found. A file
// that cannot be read gives an empty text.
std::optional<std::string> markerContent(const char* name);

// A whole number of decimals from a marker file's content, as the text-to-number rule reads it
// (leading blanks skipped, the number ends where it cannot go on; no leading number: 0). A
// content that is no number, binary or longer than a line gives 0 and one quiet log line
// naming the file; the value is kept within what a rounding can use (-15..15).
int markerDecimals(const char* name, const std::string& content);

// One line in a log file of the work directory ("XF" + time); nothing when none can be made.
void quietLog(const std::string& line);

// The current work area of the calling task, or null.
table::WorkArea* current();
// Field `pos` of the work area's current record; NIL when the table has no such field.
rt::Value field(table::WorkArea* w, int pos);

// A small whole number from a value (a mode, a state): truncated, kept within +-1,000,000; `def`
// for what is no finite number.
int smallInt(const rt::Value& v, int def);

// The ordinary, non-exact text comparison: `text` begins with `constant`; an empty constant
// matches, an empty text never matches a non-empty constant.
bool startsWith(std::string_view text, std::string_view constant);

}  // namespace vab::finance::money_common
