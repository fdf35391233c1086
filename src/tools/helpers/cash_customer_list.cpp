#include "tools/helpers/cash_customer_list.h"

#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/helpers/cash_customers.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {
std::mutex cashListMutex;
std::optional<std::vector<double>> cashList;
}  // namespace

std::vector<double> KPVEVOTOLT() {
  std::vector<double> list;
  if (util::logicalIfExists("MAGEREND", {}, false)) {
    if (const std::string found = FILEPATH("EGYVEVO.TXT"); !found.empty()) {
      std::string raw;
      rt::readFile(rt::resolveTaskPath(found), raw);
      for (const std::string& line : rt::memoLines(rt::cp852ToUtf8(raw), 79))
        if (const double v = rt::val(rt::alltrim(line)).value; v > 0) list.push_back(v);
    }
  }
  // "KPVEVO.TXT" gives one code: the leading number of the file.
  if (const auto codes = sales::cashCustomerFileCodes(); codes && !codes->empty() && codes->front() > 0) list.push_back(codes->front());
  return list;
}

bool LKPVEVO(double code) {
  std::lock_guard lock(cashListMutex);
  if (!cashList) cashList = KPVEVOTOLT();
  for (double c : *cashList)
    if (c == code) return true;
  return false;
}

namespace testing {
void resetCashCustomerList() {
  std::lock_guard lock(cashListMutex);
  cashList.reset();
}
}  // namespace testing

VAB_REGISTER(tools_cash_customer_list) {
  rt::registerFunction("KPVEVOTOLT", [](Args) {
    std::vector<Value> items;
    for (double c : KPVEVOTOLT()) items.push_back(Value::number(c, 0));
    return Value::array(std::move(items));
  }, 0, 0);
  rt::registerFunction("LKPVEVO", [](Args a) { return Value(LKPVEVO(a[1].numberOr(0))); }, 0, 1);
}

}  // namespace vab::tools
