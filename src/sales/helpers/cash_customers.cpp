#include "sales/helpers/cash_customers.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

namespace vab::sales {

std::optional<std::vector<double>> cashCustomerFileCodes() {
  const std::string found = FILEPATH("KPVEVO.TXT");
  if (found.empty()) return std::nullopt;
  std::string text;
  rt::readFile(rt::resolveTaskPath(found), text);
  std::vector<double> codes;
  for (const std::string& line : rt::memoLines(text, 79))
    if (const double v = rt::val(rt::alltrim(line)).value; v != 0) codes.push_back(v);
  return codes;
}

}  // namespace vab::sales
