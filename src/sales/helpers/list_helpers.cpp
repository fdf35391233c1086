#include "sales/helpers/list_helpers.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

std::mutex gMutex;
std::optional<std::vector<int>> gSites;
std::optional<bool> gBszarism;


std::vector<int> readSites() {
  std::vector<int> sites;
  const auto text = pathFileText("BIZ_RAKT.TXT");
  if (!text) return sites;
  const Value tphely = util::varValue("tphely");
  for (const std::string& line : textLines(*text)) {
    const int n = static_cast<int>(rt::val(line).value);
    if (n == 0 || !tphely.isArray()) continue;
    const int back = table::workAreas().current();
    const Value name = lookup::KODKIF(tphely, Value(n), Value(2), Value(false));
    table::workAreas().select(back);
    if (!rt::isEmpty(name)) sites.push_back(n);
  }
  return sites;
}

}  // namespace

std::optional<std::string> pathFileText(std::string_view name) {
  const std::string found = FILEPATH(name);
  if (found.empty()) return std::nullopt;
  std::string text;
  if (!rt::readFile(realPath(found), text)) return std::nullopt;
  return text;
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end < text.size() || !line.empty()) out.push_back(std::move(line));
    from = end + 1;
  }
  return out;
}

void PRINTCOND(const Value& row, const Value& col, const Value& text) {
  // Each printer code is its own statement: the codes switch the printer's state and must go out
  // in this order.
  if (util::varValue("SMGrafic").logicalOr(false)) {
    const Value on = callIfExists("PR_V", {Value(3)});
    callIfExists("PRINTCODES", {on});
    callIfExists("R_SAY", {row, col, text});
    const Value off = callIfExists("PR_V", {Value(4)});
    callIfExists("PRINTCODES", {off});
    return;
  }
  std::string joined = callIfExists("PR_V", {Value(3)}).stringOr("");
  joined += text.stringOr("");
  joined += callIfExists("PR_V", {Value(4)}).stringOr("");
  callIfExists("R_SAY", {row, col, Value(joined)});
}

bool NEMSBOLT(const Value& partner) {
  if (!variantOn("LVOZOVE")) return true;
  static constexpr double kShops[] = {4, 12, 5753, 6000, 6001, 7001};
  const double code = partner.numberOr(0);
  return std::find(std::begin(kShops), std::end(kShops), code) == std::end(kShops);
}

bool DEVVANELL(const Value& currency, const Value& ratePos) {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || !ratePos.isNumeric()) return true;
  const int64_t n = ratePos.asInt();
  if (n < 1 || n > static_cast<int64_t>(aGet.asArray()->size())) return true;
  const Value rate = aGet.asArray()->at(static_cast<size_t>(n));
  const std::string cur = currency.stringOr("");
  if (rt::isEmpty(currency)) {
    if (!rt::isEmpty(rate)) callIfExists("GETSET", {ratePos, lookup::emptyValue(rate)});
  } else if (cur.rfind("HUF", 0) == 0 && rt::isEmpty(rate)) {
    callIfExists("GETSET", {ratePos, Value(1)});
  }
  return true;
}

double SZLAAFA() {
  auto& areas = table::workAreas();
  table::WorkArea* line = areas.currentArea();
  if (!line) return 0;
  Value code;
  if (const int pos = line->fieldPos("SZTAFA"); pos > 0) {
    code = line->fieldGet(pos);
  } else if (line->relations().empty()) {
    const Value agtor = util::varValue("agtor");
    if (agtor.isArray() && line->fieldCount() >= 3) {
      const int back = areas.current();
      code = lookup::KODKIF(agtor, line->fieldGet(3), Value(6), Value(false));
      areas.select(back);
    }
  } else {
    // The relation stands the article table on the line's article.
    const Value agtor = util::varValue("agtor");
    const int area = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
    if (table::WorkArea* art = area > 0 ? areas.area(area) : nullptr; art && !art->eof())
      if (const int pos = art->fieldPos("AAFA"); pos > 0) code = art->fieldGet(pos);
  }
  if (rt::functionExists("AFAELL2006")) {
    const int back = areas.current();
    code = rt::callFunction("AFAELL2006", {code});
    areas.select(back);
  }
  return prices::vatPercentOf(code);
}

std::vector<int> BIZRAKT() {
  {
    std::lock_guard lock(gMutex);
    if (gSites) return *gSites;
  }
  std::vector<int> sites = readSites();
  std::lock_guard lock(gMutex);
  if (!gSites) gSites = std::move(sites);
  return *gSites;
}

bool BSZARISM() {
  {
    std::lock_guard lock(gMutex);
    if (gBszarism) return *gBszarism;
  }
  const bool on = VANFILE("BSZARISM.TXT");
  std::lock_guard lock(gMutex);
  if (!gBszarism) gBszarism = on;
  return *gBszarism;
}

bool RUTERMINAL() {
  // The login routine comes first: without it, drive C is never asked for.
  if (!rt::functionExists("RULogin")) return false;
  std::string path;
  if (!rt::tryResolvePath(rt::taskDataDir(), "C:\\RUTUV\\TERMINAL.TXT", path)) return false;
  std::string text;
  return rt::readFile(path, text);
}

std::string RUPATH() {
  if (!RUTERMINAL()) return "";
  const auto text = pathFileText("RUTVPATH.TXT");
  if (!text) return "";
  const auto all = textLines(*text);
  return all.empty() ? std::string() : std::string(rt::alltrim(all.front()));
}

namespace list_helpers_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gSites.reset();
  gBszarism.reset();
}
}  // namespace list_helpers_detail

VAB_REGISTER(sales_list_helpers) {
  using rt::Args;
  rt::registerFunction("PRINTCOND", [](Args a) {
    PRINTCOND(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("NEMSBOLT", [](Args a) { return Value(NEMSBOLT(a[1])); }, 0, 1);
  rt::registerFunction("DEVVANELL", [](Args a) { return Value(DEVVANELL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("SZLAAFA", [](Args) { return Value::number(SZLAAFA()); }, 0, 0);
  rt::registerFunction("BIZRAKT", [](Args) {
    std::vector<Value> v;
    for (int n : BIZRAKT()) v.emplace_back(n);
    return Value::array(std::move(v));
  }, 0, 0);
  rt::registerFunction("BSZARISM", [](Args) { return Value(BSZARISM()); }, 0, 0);
  rt::registerFunction("RUTERMINAL", [](Args) { return Value(RUTERMINAL()); }, 0, 0);
  rt::registerFunction("RUPATH", [](Args) { return Value(RUPATH()); }, 0, 0);
}

}  // namespace vab::sales
