#include "sales/helpers/page_defaults.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "app/menu/dispatch.h"
#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::optional<int> gWarehouse;
std::optional<int> gRows;

int proposedWarehouse() {
  if (variantOn("FOFADO")) return 1;
  int result = 0;
  const Value tphely = util::varValue("tphely");
  if (tphely.isArray()) {
    Value save;
    if (DBSET(tphely, save, Value(1))) {
      table::WorkArea* w = table::workAreas().currentArea();
      if (w && w->lastRec() == 1) {
        w->goTo(1);
        result = static_cast<int>(w->fieldGet(1).numberOr(0));
      }
    }
    if (!save.isNil()) DBREST(save);
  }
  const int site = static_cast<int>(callIfExists("TELEP_KOD").numberOr(0));
  if (site > 1 || VANFILE("RAKAJANL.TXT")) result = site;
  return result;
}

// A "WK*.docx" or "WK*.odt" template in the folder (a stored or relative path; "" is the data
// directory): the word templates that can be filled.
bool templateIn(const std::string& folder) {
  std::string dir;
  if (!rt::tryResolvePath(rt::taskDataDir(), folder, dir)) return false;
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && (rt::fileMaskMatch("WK*.docx", it->path().filename().string()) ||
                                     rt::fileMaskMatch("WK*.odt", it->path().filename().string())))
      return true;
  return false;
}

Value method(const Value& obj, const char* name, std::vector<Value> args = {}) {
  if (!obj.isObject()) return Value();
  return obj.asObject()->callMethod(name, rt::Args(std::span<Value>(args)));
}

}  // namespace

Value RAKTARAJANL() {
  std::optional<int> kept;
  {
    std::lock_guard lock(gMutex);
    kept = gWarehouse;
  }
  if (!kept) {
    const int n = proposedWarehouse();
    std::lock_guard lock(gMutex);
    if (!gWarehouse) gWarehouse = n;
    kept = gWarehouse;
  }
  return *kept > 0 ? Value(*kept) : Value();
}

bool VANWKORLEVEL() {
  if (!rt::functionExists("WKORLEVEL")) return false;
  if (templateIn("")) return true;
  const Value regi = util::varValue("cRegiDir");
  const std::string dir(rt::alltrim(regi.stringOr("")));
  return !dir.empty() && templateIn(dir);
}

void SETNEVFLDLEN() {
  const Value browse = callIfExists("GETTBROWS");
  if (!browse.isObject()) return;
  // Browses or windows that lack a method here leave their layout as it is.
  try {
    const Value column = method(browse, "getColumn", {Value(3)});
    const Value size = method(column, "currentSize");
    if (size.isArray() && size.asArray()->size() >= 2) {
      const Value narrower = Value::array({Value::number(size.asArray()->at(1).numberOr(0) - 220), size.asArray()->at(2)});
      method(column, "setSize", {narrower, Value(true)});
    }
  } catch (const rt::RuntimeError&) {
  }
  try {
    const auto thread = currentThreadR();
    const Value win = thread ? thread->oLastWin : Value();
    const Value area = win.isObject() ? win.asObject()->getMember("drawingArea") : Value();
    const Value pos = method(area, "currentPos");
    const Value size = method(area, "currentSize");
    if (size.isArray() && size.asArray()->size() >= 2) {
      const Value wider = Value::array({Value::number(size.asArray()->at(1).numberOr(0) + 6), size.asArray()->at(2)});
      method(area, "setPosAndSize", {pos, wider});
    }
  } catch (const rt::RuntimeError&) {
  }
  method(browse, "refreshAll");
}

std::string TELJEVHOSZ() {
  static const char* const texts[] = {"Teljesítés;év.hó", "Lieferdatum;JJ.MM", "Delivery date;YY.MM"};
  const int lang = util::languageIndex();
  return texts[lang >= 1 && lang <= 3 ? lang - 1 : 0];
}

int SZSORMAX() {
  {
    std::lock_guard lock(gMutex);
    if (gRows) return *gRows;
  }
  int rows = 0;
  if (const auto name = rt::findInDir(rt::taskDataDir(), "SZSORMAX.TXT")) {
    std::string text;
    if (rt::readFile((fs::path(rt::taskDataDir()) / *name).string(), text)) rows = static_cast<int>(rt::val(text).value);
  }
  std::lock_guard lock(gMutex);
  if (!gRows) gRows = rows;
  return *gRows;
}

namespace page_defaults_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gWarehouse.reset();
  gRows.reset();
}
}  // namespace page_defaults_detail

VAB_REGISTER(sales_page_defaults) {
  using rt::Args;
  rt::registerFunction("RAKTARAJANL", [](Args) { return RAKTARAJANL(); }, 0, 0);
  rt::registerFunction("VANWKORLEVEL", [](Args) { return Value(VANWKORLEVEL()); }, 0, 0);
  rt::registerFunction("SETNEVFLDLEN", [](Args) {
    SETNEVFLDLEN();
    return Value();
  }, 0, 0);
  rt::registerFunction("TELJEVHOSZ", [](Args) { return Value(TELJEVHOSZ()); }, 0, 0);
  rt::registerFunction("SZSORMAX", [](Args) { return Value(SZSORMAX()); }, 0, 0);
}

}  // namespace vab::sales
