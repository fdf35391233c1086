#include "exchange/ledger/user_names.h"

#include <string>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::ledger {

using rt::Value;

namespace {

// The first user with the code, its name without trailing blanks.
std::string userNameIn(table::WorkArea& a, const Value& code) {
  const int key = a.fieldPos("FKOD");
  if (key <= 0) return "";
  for (a.goTop(); !a.eof(); a.skip(1))
    if (rt::valuesEqual(a.fieldGet(key), code, false)) return std::string(rt::rtrim(a.fieldGet(2).stringOr("")));
  return "";
}

}  // namespace

std::string ILLDOLGNEV(const Value& code) {
  table::WorkAreas& areas = table::workAreas();
  if (TableDesc::isDescriptor(util::varValue("illetek")) || areas.areaOf("illetek") > 0) {
    Value save;
    if (!DBSET(Value("illetek"), save, Value(1))) return "";
    std::string name;
    if (table::WorkArea* a = areas.currentArea()) name = userNameIn(*a, code);
    DBREST(save);
    return name;
  }
  // Without a descriptor the rights table is read where the log-in finds it, read only.
  const std::string path = FILEPATH("ILLETEK.DBF");
  if (path.empty()) return "";
  const int back = areas.current();
  std::string name;
  int area = 0;
  try {
    table::OpenSpec spec;
    spec.file = rt::resolveTaskPath(path);
    spec.alias = "ILLETEK_NEV";
    spec.readOnly = true;
    area = areas.use(spec, areas.freeArea());
    if (table::WorkArea* a = areas.area(area)) name = userNameIn(*a, code);
  } catch (const rt::RuntimeError&) {
    name.clear();
  }
  if (area > 0) areas.close(area);
  areas.select(back);
  return name;
}

VAB_REGISTER(ledger_user_names) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("ILLDOLGNEV", [](Args a) { return Value(ILLDOLGNEV(a[1])); }, 0, 1);
}

}  // namespace vab::ledger
