#include "sales/lines/header_checks.h"

#include <mutex>
#include <optional>
#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/lines/article_fields.h"
#include "ui/entry/field_access.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/date_checks.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

// The remembered answers are shared by all threads and fixed after the first call.
std::mutex gMutex;
std::optional<bool> gCikkSor;
std::optional<std::string> gTermFizMod;

}  // namespace

bool TELEPJO() { return true; }

bool CEGTPHELL() {
  const Value site = rt::publics::get("nTphKod");
  if (isEmptyArg(site)) return true;
  const std::string firm = rt::upper(rt::publics::get("FelhNev").stringOr(""));
  const double n = site.numberOr(0);
  if (firm.rfind("TAVERI", 0) == 0) return n == 2 || n == 3;
  if (firm.rfind("BIDO", 0) == 0) return n == 1 || n == 2;
  if (util::logicalIfExists("LRAZUN", {}, false)) return false;
  return true;
}

bool SZLASZGEN1(std::vector<Value> args) {
  args.resize(10);
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value active = entry::XGETACTIVE();
  table::WorkArea* here = areas.currentArea();
  const bool invoice = here && rt::upper(here->alias()).rfind("SZLA", 0) == 0;
  const Value header = rt::publics::get(invoice ? "szlafej" : "szallfej");
  const bool isNew = args[0].isNumeric() && args[0].asNumber() == 1;
  const bool changed = active.isObject() && form::objMember(active, "Changed").logicalOr(false);
  if ((isNew && !active.isObject()) || changed) {
    if (TableDesc::isDescriptor(header)) {
      int area = areas.areaOf(TableDesc(header).alias());
      Value got;
      if (area == 0 && DBSELECT(header, Value(false), Value(1), Value(), &got)) area = static_cast<int>(got.numberOr(0));
      if (area > 0) {
        areas.select(area);
        util::callIfExists("SZLASZGEN", args);
      }
    }
    areas.select(back);
  }
  return true;
}

bool DATELLS(const Value& date) {
  bool ok = DATELL1(date);
  const Value level = rt::publics::get("nIllKulcs");
  if (ok && level.isNumeric() && level.asNumber() < 9) {
    const int32_t today = rt::clock::today().julian();
    ok = date.isDate() && date.asDate().julian() >= today - 1 && date.asDate().julian() <= today + 1;
  }
  return ok;
}

bool CIKKSOR() {
  std::lock_guard lock(gMutex);
  if (!gCikkSor) gCikkSor = !FILEPATH("ACIKKSOR.TXT").empty();
  return *gCikkSor;
}

bool TERMFIZMOD(const Value& code) {
  std::string kept;
  {
    std::lock_guard lock(gMutex);
    if (!gTermFizMod) {
      // The task's data directory, never the process's current one.
      std::string text;
      if (!rt::readFile(rt::resolveTaskPath("TERMFMOD.TXT"), text)) text.clear();
      // The code stands on the first line; a line break after it is not part of it.
      text = text.substr(0, text.find_first_of("\r\n"));
      gTermFizMod = rt::padr(std::string(rt::left(text, 3)), 3);
    }
    kept = *gTermFizMod;
  }
  // A blank payment mode is as wide as the kept code, so that it matches the blank code.
  return rt::valuesEqual(Value(rt::padr(code.stringOr(""), 3)), Value(kept), false);
}

bool FEMIRARMOD() {
  const int area = ACTAGTOR();
  table::WorkArea* a = area > 0 ? table::workAreas().area(area) : nullptr;
  if (!a || a->eof() || a->fieldCount() < 18) return false;
  return !rt::isEmpty(a->fieldGet(18));
}

namespace header_checks_detail {
void forgetSwitches() {
  std::lock_guard lock(gMutex);
  gCikkSor.reset();
  gTermFizMod.reset();
}
}  // namespace header_checks_detail

rt::Seam<bool(std::vector<rt::Value>)>& documentNumber() {
  static rt::Seam<bool(std::vector<rt::Value>)> seam(SZLASZGEN1);
  return seam;
}

VAB_REGISTER(sales_lines_header_checks) {
  using rt::Args;
  rt::registerFunction("TELEPJO", [](Args) { return Value(TELEPJO()); }, 0, 0);
  rt::registerFunction("CEGTPHELL", [](Args) { return Value(CEGTPHELL()); }, 0, 0);
  rt::registerFunction("SZLASZGEN1", [](Args a) {
    std::vector<Value> args(a.span().begin(), a.span().end());
    return Value(SZLASZGEN1(std::move(args)));
  }, 0, 10);
  rt::registerFunction("DATELLS", [](Args a) { return Value(DATELLS(a[1])); }, 1, 1);
  rt::registerFunction("CIKKSOR", [](Args) { return Value(CIKKSOR()); }, 0, 0);
  rt::registerFunction("TERMFIZMOD", [](Args a) { return Value(TERMFIZMOD(a[1])); }, 1, 1);
  rt::registerFunction("FEMIRARMOD", [](Args) { return Value(FEMIRARMOD()); }, 0, 0);
}

}  // namespace vab::sales::lines
