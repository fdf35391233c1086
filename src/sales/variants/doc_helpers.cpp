#include "sales/variants/doc_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/switches.h"
#include "util/firm_name.h"
#include "util/lock_wait.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

// Filled at first use, kept for the run; the guard makes two first callers build it once.
struct ColumnList {
  std::mutex guard;
  Value list;
};

ColumnList paymentModes, units;

Value buildColumns(const char* descName, const char* german, const char* english) {
  std::vector<Value> cols;
  const Value desc = rt::publics::get(descName);
  Value save;
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(1))) return Value::array();
  table::WorkArea* w = table::workAreas().currentArea();
  const int n = w ? w->fieldCount() : 0;
  for (int i = 1; i <= n; ++i) cols.emplace_back(i);
  const double lang = rt::publics::get("R_Nyelv").numberOr(1);
  const int pos = !w ? 0 : lang == 2 ? w->fieldPos(german) : lang == 3 ? w->fieldPos(english) : 0;
  if (pos > 0 && n >= 2) {
    cols[1] = Value(pos);
    cols[static_cast<size_t>(pos - 1)] = Value(2);
  }
  DBREST(save);
  return Value::array(std::move(cols));
}

Value columns(ColumnList& c, const char* descName, const char* german, const char* english) {
  const std::lock_guard lock(c.guard);
  if (c.list.isNil()) c.list = buildColumns(descName, german, english);
  return c.list;
}

double numberField(table::WorkArea* w, int pos) {
  return pos <= w->fieldCount() ? w->fieldGet(pos).numberOr(0) : 0;
}

}  // namespace

namespace variants_detail {
void forgetColumnLists() {
  for (ColumnList* c : {&paymentModes, &units}) {
    const std::lock_guard lock(c->guard);
    c->list = Value();
  }
}
}  // namespace variants_detail

Value FIZMFLDSPEC() { return columns(paymentModes, "fizmod", "FINEVN", "FINEVA"); }
Value MEFLDSPEC() { return columns(units, "meegys", "NEVN", "NEVA"); }

bool DEVIZAS(std::string_view currency) {
  return !std::string(rt::alltrim(currency)).empty() && !currency.starts_with("HUF");
}

// A probe that was there already is written to, not created, and left in place: the call
// erases nothing it did not make.
std::string DRIVEDIRELL(std::string_view directory, std::string_view probe) {
  if (directory.empty()) return {};
  const std::string name = std::string(rt::alltrim(probe)).empty() ? "PROBA.TXT" : std::string(probe);
  const std::string path = rt::resolveTaskPath(std::string(directory) + name);
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | (existed ? 0 : O_CREAT | O_EXCL) | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  ::close(fd);
  if (!existed) {
    util::pauseWindow(100);
    ::unlink(path.c_str());
  }
  return std::string(directory);
}

Value RTETPOS(const Value& order, const Value& item) {
  const Value desc = rt::publics::get("rendtet");
  Value save;
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(2))) return Value(0);
  table::WorkArea* w = table::workAreas().currentArea();
  Value result(0);
  if (w && w->seek(rt::callFunction("IND_KIF", {order, item}), false) && w->fieldCount() >= 9)
    result = w->fieldGet(9);
  DBREST(save);
  return result;
}

double HEKTOMENNY(const Value& article, double quantity) {
  const Value desc = rt::publics::get("agtor");
  Value save;
  if (!TableDesc::isDescriptor(desc) || !DBSET(desc, save, Value(1))) return 0;
  table::WorkArea* w = table::workAreas().currentArea();
  double factor = 0;
  if (w && w->seek(Value(rt::padr(article.stringOr(""), static_cast<size_t>(w->fieldDef(1).len))), false))
    for (const int pos : {25, 33, 29})
      if ((factor = numberField(w, pos)) != 0) break;
  DBREST(save);
  return factor == 0 ? 0 : quantity / factor;
}

Value RAKTKODGET() {
  const std::string tph = std::string(rt::alltrim(rt::publics::get("cTphKod").stringOr("")));
  const double site = lookup::TELEP_KOD();
  if (site >= 1 || firmBegins("DEMA")) return Value::number(site, 0);
  return tph.empty() ? Value() : Value::number(rt::parseNumber(tph), 0);
}

VAB_REGISTER(sales_doc_helpers) {
  rt::registerFunction("FIZMFLDSPEC", [](rt::Args) { return FIZMFLDSPEC(); }, 0, 0);
  rt::registerFunction("MEFLDSPEC", [](rt::Args) { return MEFLDSPEC(); }, 0, 0);
  rt::registerFunction("DEVIZAS", [](rt::Args a) { return Value(DEVIZAS(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("DRIVEDIRELL",
                       [](rt::Args a) { return Value(DRIVEDIRELL(a[1].stringOr(""), a[2].stringOr(""))); }, 0, 2);
  rt::registerFunction("RTETPOS", [](rt::Args a) { return RTETPOS(a[1], a[2]); }, 2, 2);
  rt::registerFunction("HEKTOMENNY",
                       [](rt::Args a) { return Value::number(HEKTOMENNY(a[1], a[2].numberOr(0)), 2); }, 2, 2);
  rt::registerFunction("RAKTKODGET", [](rt::Args) { return RAKTKODGET(); }, 0, 0);
}

}  // namespace vab::sales
