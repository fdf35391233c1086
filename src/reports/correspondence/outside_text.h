// Installation text files (position files, VAT texts) are outside input: read as values, and a
// binary or oversized one is refused with a message naming it.
#pragma once

#include <optional>
#include <string>

namespace vab::correspondence {

// The file's bytes; nothing when it cannot be read. With `report`, a binary file (a NUL or another
// control character than tab, CR, LF, form feed and end of file) or one above `limit` bytes gives
// the clerk a message naming it, and nothing.
std::optional<std::string> readOutsideText(const std::string& path, size_t limit, bool report);

}  // namespace vab::correspondence
