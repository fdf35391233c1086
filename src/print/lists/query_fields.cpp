#include "print/lists/query_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"

namespace vab {

using rt::Value;

namespace {

// A table key is made of letters; a byte above ASCII belongs to an accented letter.
bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// The entry list of `key`: from its first occurrence to the next letter, every occurrence of the
// key taken out; "" when the key is absent or the list does not start with a number above 0.
std::string entryList(const std::string& spec, const std::string& key) {
  if (key.empty()) return {};
  const size_t p = spec.find(key);
  if (p == std::string::npos) return {};
  std::string s = rt::strtran(spec.substr(p), key, "");
  const auto cut = std::find_if(s.begin(), s.end(), letter);
  s.erase(cut, s.end());
  if (rt::val(s).value == 0) s.clear();
  return s;
}

}  // namespace

std::vector<long> queryFieldPositions(const std::string& spec, const std::string& key) {
  std::vector<long> out;
  const std::string s = entryList(spec, key);
  size_t start = 0;
  while (!s.empty() && start <= s.size()) {
    const size_t comma = s.find(',', start);
    const std::string piece(rt::rtrim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    const double n = rt::val(piece).value;
    // Zero, negative or fractional positions name no criterion.
    if (n > 0 && n == std::floor(n) && std::find(out.begin(), out.end(), static_cast<long>(n)) == out.end())
      out.push_back(static_cast<long>(n));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

Value LEVVEZSTR(const Value& key, const Value& specs, const Value& controls, const Value& offset) {
  Value specVar;
  rt::findVar("cLekFldSpec", specVar);
  const std::string spec = specVar.stringOr("");
  const std::string k = key.stringOr("");
  if (!controls.isArray() || controls.asArray()->items.empty()) {
    const std::string s = entryList(spec, k);
    return Value(!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) ? s.substr(0, 1) : std::string());
  }
  const std::vector<long> selected = queryFieldPositions(spec, k);
  Value result = Value::array();
  if (!specs.isArray()) return result;
  Value sortMap, feltDb;
  const bool translate = offset.isNumeric() && rt::findVar("aSortEltol", sortMap) && sortMap.isArray();
  rt::findVar("nFeltDb", feltDb);
  const auto& all = specs.asArray()->items;
  const auto& ctrl = controls.asArray()->items;
  long count = 0;
  for (size_t i = 1; i <= all.size(); ++i) {
    if (std::find(selected.begin(), selected.end(), static_cast<long>(i)) == selected.end()) continue;
    ++count;
    result.asArray()->items.push_back(Value::array({Value(i), all[i - 1], i <= ctrl.size() ? ctrl[i - 1] : Value()}));
    if (translate)
      sortMap.asArray()->items.push_back(Value::array({Value(result.asArray()->size()), Value(offset.asNumber() + static_cast<double>(i), 0),
                                                       Value(feltDb.numberOr(0) + static_cast<double>(count), 0)}));
  }
  return result;
}

VAB_REGISTER(print_lists_query_fields) {
  rt::registerFunction("LEVVEZSTR", [](rt::Args a) { return LEVVEZSTR(a[1], a[2], a[3], a[4]); }, 1, 4);
}

}  // namespace vab
