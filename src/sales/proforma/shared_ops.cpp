#include "sales/proforma/shared_ops.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "sales/invoices/due_date.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kClosingFile = "ESZALAIR.TXT";

// The closing text as the file holds it; "" when it is not found or cannot be read.
std::string closingText() {
  const std::string found = FILEPATH(kClosingFile);
  std::string path, text;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, path) || !rt::readFile(path, text)) return {};
  return text;
}

}  // namespace

Value ESZFDEVNEM() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldCount() < 15) return Value();
  return w->fieldGet(15);
}

rt::Date EFIZHATGEN(const Value& mode) { return FIZHATSZAM(rt::clock::today(), mode); }

Value ESZLAZAR1(const Value& count) {
  const std::string text = closingText();
  const bool empty = rt::isEmpty(Value(text));
  const size_t lines = empty ? 0 : rt::mlCount(text, 79);
  if (!count.isNil()) return Value(static_cast<int>(lines));
  const double col = util::varValue("K_POS").numberOr(0);
  const double first = R_P_ROW().numberOr(0) + 2;
  for (size_t i = 1; i <= lines; ++i)
    R_SAY(first + static_cast<double>(i - 1), col, Value(std::string(rt::rtrim(rt::memoLine(text, 79, i)))));
  return Value();
}

void ESZBORITPR(const Value& order) {
  const Value rendfej = rt::publics::get("rendfej");
  if (!TableDesc::isDescriptor(rendfej) || !DBSELECT(rendfej, Value(false), Value(1))) return;
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || !h->seek(order, false) || h->deleted()) return;
  const Value payer = h->fieldGet(h->fieldPos("RFIZETOKOD"));
  util::callOrSay("BORITPR", {payer}, "A boríték nyomtatása");
  DBSELECT(rendfej, Value(false), Value(1));
}

VAB_REGISTER(sales_proforma_shared) {
  rt::registerFunction("ESZFDEVNEM", [](rt::Args) { return ESZFDEVNEM(); }, 0, 0);
  rt::registerFunction("EFIZHATGEN", [](rt::Args a) { return Value(EFIZHATGEN(a[1])); }, 0, 1);
  rt::registerFunction("ESZLAZAR1", [](rt::Args a) { return ESZLAZAR1(a.count() >= 1 ? a[1] : Value()); }, 0, 1);
  rt::registerFunction("ESZBORITPR", [](rt::Args a) {
    ESZBORITPR(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::sales
