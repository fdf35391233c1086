// Small pieces the supply save, its posting and its order links share.
#pragma once

#include <string>
#include <vector>

namespace vab::purchase::supplies::store_detail {

// The work area of the table whose descriptor is the public `name`, selected and in `order`;
// 0 when there is no such descriptor or it cannot be opened.
int openArea(const char* name, int order);
// The lines of a memo that hold more than blanks, each without its line end.
std::vector<std::string> memoLines(const std::string& memo);

}  // namespace vab::purchase::supplies::store_detail
