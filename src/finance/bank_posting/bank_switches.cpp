#include "finance/bank_posting/bank_switches.h"

#include <mutex>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/tables/form_helpers.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/entry/field_access.h"
#include "ui/entry/xget.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/holidays.h"
#include "util/value_text.h"

namespace vab::finance::bank {

using rt::Value;

namespace {

// The two switches, computed on the first call of the run and kept.
std::mutex gMutex;
std::optional<bool> gEllenorz, gDevValKell;

}  // namespace

int DKEREK(std::string_view account) { return DEVKEREK(account); }

std::optional<int> SDKEREKIT(std::string_view account) {
  const std::optional<Value> v = sbankField(account, "SDKEREKIT");
  if (!v || !v->isNumeric()) return std::nullopt;
  return static_cast<int>(v->asNumber());
}

std::optional<double> SDSZORZO(std::string_view account) {
  const std::optional<Value> v = sbankField(account, "SDSZORZO");
  if (!v || !v->isNumeric()) return std::nullopt;
  return v->asNumber();
}

bool rateMarkerFrom900(std::optional<double> rate) { return rate && *rate >= 900; }
bool rateMarkerAbove900(std::optional<double> rate) { return rate && *rate > 900; }
bool rateMarkerAbove990(std::optional<double> rate) { return rate && *rate > 990; }

int dayColour(const Value& date) {
  if (!date.isDate() || rt::isEmpty(date)) return 1;
  const Value pair = NAPSZIN(date.asDate());
  const int c = pair.isArray() && !pair.asArray()->items.empty() ? static_cast<int>(pair.asArray()->at(1).numberOr(3)) : 3;
  return c == 3 ? 1 : c;
}

bool SETNAPSZIN(const Value& date) {
  const Value get = entry::GETPOS(Value(16));
  if (!get.isObject()) return true;
  const int colour = dayColour(date);
  auto* field = dynamic_cast<entry::TdcXget*>(get.asObject().get());
  // The colour last given is kept with the field, so an empty date repaints only a coloured one.
  const int shown = field ? static_cast<int>(field->member("nNapSzin").numberOr(1)) : 0;
  if (rt::isEmpty(date) && shown == 1) return true;
  std::vector<Value> args{Value(colour)};
  get.asObject()->callMethod("SETCOLORFG", rt::Args(std::span<Value>(args)));
  if (field) field->setOwnMember("nNapSzin", Value(colour));
  return true;
}

bool KESZETNEM(const Value& statement) {
  const Value kv = kivonat();
  if (!TableDesc::isDescriptor(kv) || !VANDBFILE(TableDesc(kv).file())) return false;
  const Value account = lookup::KODKIF(kv, statement, Value(4), Value(false));
  if (!account.isString()) return false;
  return rateMarkerAbove900(SDSZORZO(account.asString())) && !NEMATLAGAR();
}

bool BBELLENORZ() {
  {
    std::lock_guard lock(gMutex);
    if (gEllenorz) return *gEllenorz;
  }
  const bool on = firmBegins("QOX") || VANFILE("BBELLENO.TXT");
  std::lock_guard lock(gMutex);
  if (!gEllenorz) gEllenorz = on;
  return *gEllenorz;
}

bool DEVVALKELL() {
  {
    std::lock_guard lock(gMutex);
    if (gDevValKell) return *gDevValKell;
  }
  const bool on = rt::publics::get("DEVIZAS").logicalOr(false) && FILEPATH("BDEVNEMV.TXT").empty();
  std::lock_guard lock(gMutex);
  if (!gDevValKell) gDevValKell = on;
  return *gDevValKell;
}

void resetBankSwitches() {
  std::lock_guard lock(gMutex);
  gEllenorz.reset();
  gDevValKell.reset();
}

VAB_REGISTER(finance_bank_switches) {
  rt::registerFunction("DKEREK", [](rt::Args a) { return Value(DKEREK(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("SETNAPSZIN", [](rt::Args a) { return Value(SETNAPSZIN(a[1])); }, 0, 1);
  rt::registerFunction("KESZETNEM", [](rt::Args a) { return Value(KESZETNEM(a[1])); }, 0, 1);
  rt::registerFunction("BBELLENORZ", [](rt::Args) { return Value(BBELLENORZ()); }, 0, 0);
  rt::registerFunction("DEVVALKELL", [](rt::Args) { return Value(DEVVALKELL()); }, 0, 0);
}

}  // namespace vab::finance::bank
