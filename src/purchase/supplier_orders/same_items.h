// Documents already made with the same items: a conversion or an import that would make the same
// supplier document again names them in its question first.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vab::table {
class WorkArea;
}

namespace vab::purchase::supplier_orders::detail {

// One item as compared: the article code without trailing blanks and the quantity.
using ItemKey = std::pair<std::string, double>;

// The numbers of the live headers of `headerName` that `headerMatches` accepts and whose live
// items in `itemName` are `items`, in the same order. The current work area stays current.
std::vector<double> sameItemDocuments(const char* headerName, const char* itemName,
                                      const std::function<bool(table::WorkArea&)>& headerMatches,
                                      const std::vector<ItemKey>& items);
// "12, 15".
std::string numberList(const std::vector<double>& numbers);

}  // namespace vab::purchase::supplier_orders::detail
