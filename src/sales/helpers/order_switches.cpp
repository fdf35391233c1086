#include "sales/helpers/order_switches.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

struct Kept {
  std::mutex m;
  std::optional<bool> orderCheck;
  std::optional<int> lineVat;  // 0: no file
};
Kept& kept() {
  static Kept k;
  return k;
}

}  // namespace

bool MAGEREND(const Value& xFlag) {
  if (variantOn("ZAVOBUMED") && !rt::isEmpty(xFlag)) return true;
  const bool flag = !rt::isEmpty(xFlag);
  if (variantOn("FOFADO")) return flag;
  bool present;
  {
    std::lock_guard lock(kept().m);
    if (!kept().orderCheck) kept().orderCheck = !FILEPATH("MAGEREND.TXT").empty();
    present = *kept().orderCheck;
  }
  return present && (!variantOn("LVOZOVE") || flag);
}

bool TETELAFA(int& mode, bool reread) {
  std::lock_guard lock(kept().m);
  if (reread) kept().lineVat.reset();
  if (!kept().lineVat) {
    int m = 0;
    if (const std::string path = FILEPATH("TETELAFA.TXT"); !path.empty()) {
      std::string text;
      rt::readFile(rt::resolveTaskPath(path), text);
      m = static_cast<int>(std::clamp(rt::val(text).value, 1.0, 3.0));
    }
    kept().lineVat = m;
  }
  mode = *kept().lineVat;
  return mode > 0;
}

int UGYNPOS() {
  Value save;
  int pos = 0;
  const bool reachable = table::workAreas().areaOf("SZLAFEJ") > 0 || TableDesc::isDescriptor(util::varValue("szlafej"));
  if (reachable && DBSET(Value("szlafej"), save, Value(1))) {
    if (const table::WorkArea* a = table::workAreas().currentArea()) pos = a->fieldPos("UGYNOK");
    DBREST(save);
  }
  if (pos == 0 && util::varValue("lJutalek").logicalOr(false)) pos = 14;
  return pos;
}

namespace order_switches_detail {
void reset() {
  std::lock_guard lock(kept().m);
  kept().orderCheck.reset();
  kept().lineVat.reset();
}
}  // namespace order_switches_detail

VAB_REGISTER(sales_order_switches) {
  using rt::Args;
  rt::registerFunction("MAGEREND", [](Args a) { return Value(MAGEREND(a[1])); }, 0, 1, true);
  rt::registerFunction("TETELAFA", [](Args a) {
    int mode = 0;
    const bool on = TETELAFA(mode, a[1].isLogical());
    if (a.count() >= 1) a.ref(1) = Value(mode);
    return Value(on);
  }, 0, 1);
  rt::registerFunction("UGYNPOS", [](Args) { return Value(UGYNPOS()); }, 0, 0);
}

}  // namespace vab::sales
