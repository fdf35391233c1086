// SZLAOSSZ_E(n): the gross total (1), the net total (2) and their difference (3) of the current
// invoice header, less those of the advance invoice it settles ("E:" and the advance number in
// its reference field). The sales evaluation asks 1, 2, 3 for each row: only the first of the
// three computes, and each window keeps its own last invoice.
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

struct Totals {
  std::string number;
  bool known = false;
  double element[3] = {0, 0, 0};
};

std::mutex totalsMutex;
std::unordered_map<int, Totals>& totalsByTask() {
  static std::unordered_map<int, Totals> t;
  return t;
}

double total(const Value& number, bool net) {
  return std::fabs(util::callIfExists("SZLAOSSZ", {number, Value(net)}).numberOr(0));
}

}  // namespace

double SZLAOSSZ_E(int element) {
  rt::PrivateScope scope;
  Value& finalDate = scope.declare("dTeljDatV", Value());
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || h->fieldCount() < 7) return 0;
  const Value number = h->fieldGet(1);
  const Value date = h->fieldGet(2);
  const std::string key = number.stringOr("");
  const int task = rt::currentTask().id();
  {
    std::lock_guard lock(totalsMutex);
    const Totals& t = totalsByTask()[task];
    if (t.known && !rt::alltrim(t.number).empty() && t.number == key)
      return element >= 1 && element <= 3 ? t.element[element - 1] : 0;
  }
  Totals t;
  t.number = key;
  t.known = true;
  const std::string ref = h->fieldGet(7).stringOr("");
  const uint32_t rec = h->recNo();
  const int order = h->order();
  t.element[0] = total(number, false);
  t.element[1] = total(number, true);
  if (ref.starts_with("E:")) {
    const Value advance(rt::padr(std::string(rt::substr(ref, 3)), 10));
    if (h->order() != 1) h->setOrder(1);
    // An advance number no header carries subtracts nothing.
    if (h->seek(advance, false) && h->found()) {
      const Value advanceDate = h->fieldGet(2);
      finalDate = util::logicalIfExists("AFAVALT2006", {date, advanceDate}, false) ? date : Value();
      t.element[0] -= total(advance, false);
      t.element[1] -= total(advance, true);
      finalDate = Value();
    }
  }
  if (h->order() != order) h->setOrder(order);
  h->goTo(rec);
  t.element[2] = t.element[0] - t.element[1];
  std::lock_guard lock(totalsMutex);
  totalsByTask()[task] = t;
  return element >= 1 && element <= 3 ? t.element[element - 1] : 0;
}

VAB_REGISTER(tools_advance_totals) {
  rt::registerFunction("SZLAOSSZ_E", [](Args a) {
    return Value::number(SZLAOSSZ_E(static_cast<int>(a[1].numberOr(1))), 2);
  }, 1, 1);
}

}  // namespace vab::tools
