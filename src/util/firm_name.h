// The installation switches by customer code: the user firm name (FELHNEV, upper case) tested
// against the fixed code of a customer.
#pragma once

#include <string_view>

namespace vab {

// The firm name begins with the code in upper case, blanks counting (an empty code matches every
// name). The codes are upper case but for a few with an accented letter ("Mé", "SOBáRU"), which
// meet the upper-cased name only upper-cased themselves.
bool firmBegins(std::string_view code);

}  // namespace vab
