#include "exchange/branch/merge_rules.h"

#include <algorithm>
#include <cctype>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;

bool PNEMKONTVALT(const Value& row, int64_t count) {
  if (!row.isArray()) return false;
  const auto& items = row.asArray()->items;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(items.size()) - 1);
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || n <= 0) return false;
  for (int64_t i = 1; i <= n && i <= a->fieldCount(); ++i) {
    const std::string name = a->fieldName(static_cast<int>(i));
    if (name == "PTTFOKSZ" || name == "PTTMFOK") continue;
    if (!rt::valuesEqual(a->fieldGet(static_cast<int>(i)), items[static_cast<size_t>(i - 1)], false)) return true;
  }
  return false;
}

bool VANVALT(const Value& fields, int area) {
  if (!fields.isArray()) return false;
  table::WorkArea* cur = table::workAreas().currentArea();
  table::WorkArea* other = table::workAreas().area(area);
  if (!cur || !other) return false;
  for (const Value& f : fields.asArray()->items) {
    const int p = static_cast<int>(f.numberOr(0));
    if (p < 1 || p > cur->fieldCount() || p > other->fieldCount()) continue;
    if (!rt::valuesEqual(cur->fieldGet(p), other->fieldGet(p), false)) return true;
  }
  return false;
}

namespace {
// The article-code replacement rows: {.., .., branch code, head-office code}; no operation
// fills it.
const std::vector<std::vector<std::string>>& articleReplacements() {
  static const std::vector<std::vector<std::string>> rows;
  return rows;
}
std::string fitTo(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
}  // namespace

std::string RCIKKCSERE(const std::string& code) {
  for (const auto& row : articleReplacements()) {
    if (row.size() >= 4 && fitTo(row[2], code.size()) == code) return fitTo(row[3], code.size());
  }
  return code;
}

double RPARTCSERE(double code) {
  Value t;
  const double branch = rt::findVar("NTELEPKOD", t) ? t.numberOr(0) : 0;
  return branch * 10000 + code;
}

double FEMPARTCONV(double code, double site) {
  static constexpr int kOffset[9] = {0, 4000, 4500, 5000, 6000, 9000, 7000, 0, 0};
  const int s = static_cast<int>(site);
  if (code > 2 && code < 9900 && s >= 1 && s <= 9) code += kOffset[s - 1];
  return code;
}

bool LLUFUGOZ() { return util::markerFileFound("LUFUGOZ.TXT"); }

bool LUFUGOZBLT() {
  std::string firm = vab::FELHNEV().substr(0, 5);
  for (char& c : firm) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return firm == "LUFUG";
}

namespace {
bool codeField(int pos, const std::vector<int>& codes) {
  return std::find(codes.begin(), codes.end(), pos) != codes.end();
}
}  // namespace

VAB_REGISTER(exchange_branch_merge_rules) {
  using rt::Args;
  rt::registerFunction("PNEMKONTVALT", [](Args a) { return Value(PNEMKONTVALT(a[1], static_cast<int64_t>(a[2].numberOr(0)))); }, 2, 2, true);
  rt::registerFunction("VANVALT", [](Args a) { return Value(VANVALT(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2, true);
  rt::registerFunction("RCIKKCSERE", [](Args a) { return Value(RCIKKCSERE(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("RPARTCSERE", [](Args a) { return Value::number(RPARTCSERE(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("FEMPARTCONV", [](Args a) { return Value::number(FEMPARTCONV(a[1].numberOr(0), a[2].numberOr(0))); }, 2, 2, true);
  rt::registerFunction("LLUFUGOZ", [](Args) { return Value(LLUFUGOZ()); }, 0, 0, true);
  rt::registerFunction("LUFUGOZBLT", [](Args) { return Value(LUFUGOZBLT()); }, 0, 0, true);
  struct Codes {
    const char* name;
    std::vector<int> pos;
  };
  static const Codes kCodes[] = {{"SZFCMEZO", {5, 6}}, {"SZTCMEZO", {3}}, {"PBFCMEZO", {0}}, {"PBTCMEZO", {0}},
                                 {"BSZFCMEZO", {5}},   {"BSZTCMEZO", {3}}, {"FORGCMEZO", {1}}};
  for (const auto& c : kCodes) {
    const std::vector<int> pos = c.pos;
    rt::registerFunction(c.name, [pos](Args a) { return Value(codeField(static_cast<int>(a[1].numberOr(-1)), pos)); }, 1, 1, true);
  }
}

}  // namespace vab::branch
