#include "print/job/list_helpers.h"

#include <mutex>

#include "platform/rt/error.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/report/task_part.h"

namespace vab {

using rt::Value;

Value SOREMELL(const Value& n) { return n.isNumeric() && n.asNumber() > 0 ? n : Value(1); }

Value PAPIRELL(const Value& n) {
  return n.isNumeric() && n.asNumber() > 0 && n.asNumber() < 4 ? n : Value(1);
}

void CIMFELD(const std::string& textIn, const Value& colArg, const Value& sameRow) {
  const double c = rt::isEmpty(colArg) ? 0 : colArg.numberOr(0);
  double o = 0;
  bool first = rt::isEmpty(sameRow);
  if (textIn.empty()) {
    R_SAY(R_P_ROW().numberOr(0) + 1, c, Value(""));
    return;
  }
  auto row = [&] { return R_P_ROW().numberOr(0) + (first ? 1 : 0); };
  std::string text = textIn;
  size_t p;
  while ((p = rt::at(" ", text)) > 0) {
    double dropped = 0;
    const std::string trimmed = LLEVAG(text, dropped);
    o += dropped;
    // The word is as long as the text was up to its first blank; after leading blanks that is empty.
    const std::string word(rt::left(trimmed, static_cast<int64_t>(p) - 1));
    R_SAY(row(), c + o, Value(word));
    o += static_cast<double>(p) - 1;
    text = std::string(rt::substr(trimmed, static_cast<int64_t>(p)));
    first = false;
  }
  if (!text.empty()) R_SAY(row(), c + o, Value(text));
}

bool VANSEMICOLUMN() {
  Value v;
  return rt::findVar("aSemiColumn", v) && v.isArray() && v.asArray()->size() > 0;
}

bool FLDEGYEZIK(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isArray()) return a.asArray() == b.asArray();
  if (a.isBlock()) return a.asBlock() == b.asBlock();
  if (a.isObject()) return a.asObject() == b.asObject();
  return rt::valuesEqual(a, b, true);
}

namespace {
struct ListTotals {
  std::mutex m;
  Value table;
  int keyLevels = 0;
  int level = 0;
};
// Each task's list has its own totals: two function threads listing at once read their own.
ListTotals& listTotals() { return report::taskPart<ListTotals>(); }
}  // namespace

void setListTotals(const Value& table, int keyLevels, int level) {
  ListTotals& t = listTotals();
  std::lock_guard lock(t.m);
  t.table = table;
  t.keyLevels = keyLevels;
  t.level = level;
}

void ARR_ERROR() { rt::breakSequence(); }

Value LSTSUMARRAY(const Value& n) {
  Value table;
  int i = 0, j = 0;
  {
    ListTotals& t = listTotals();
    std::lock_guard lock(t.m);
    table = t.table;
    i = static_cast<int>(n.numberOr(0)) + t.keyLevels;
    j = t.level;
  }
  Value result(0);
  const Value old = rt::setErrorBlock(Value(rt::errorHandlerBlock([](rt::ErrorInfo&) -> Value { ARR_ERROR(); })));
  try {
    rt::beginSequence([&] { result = table.asArray()->at(i).asArray()->at(j); });
  } catch (...) {
    rt::setErrorBlock(old);
    throw;
  }
  rt::setErrorBlock(old);
  return result;
}

VAB_REGISTER(print_list_helpers) {
  using rt::Args;
  rt::registerFunction("SOREMELL", [](Args a) { return SOREMELL(a[1]); }, 0, 1, true);
  rt::registerFunction("PAPIRELL", [](Args a) { return PAPIRELL(a[1]); }, 0, 1, true);
  rt::registerFunction("CIMFELD", [](Args a) {
    CIMFELD(a[1].stringOr(""), a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("VANSEMICOLUMN", [](Args) { return Value(VANSEMICOLUMN()); }, 0, 0);
  rt::registerFunction("LSTSUMARRAY", [](Args a) { return LSTSUMARRAY(a[1]); }, 0, 2);
  rt::registerFunction("ARR_ERROR", [](Args) -> Value { ARR_ERROR(); }, 0, 0);
  rt::registerFunction("FLDEGYEZIK", [](Args a) { return Value(FLDEGYEZIK(a[1], a[2])); }, 2, 2, true);
}

}  // namespace vab
