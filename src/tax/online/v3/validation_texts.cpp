#include "tax/online/v3/validation_texts.h"

#include <map>
#include <mutex>

#include "platform/rt/strings.h"
#include "tax/online/xml_schema.h"

namespace vab::tax::v3 {

namespace {

// "<prefix>.<CODE> = <text>" a line; blank lines and lines without " = " are skipped.
const std::map<std::string, std::string, std::less<>>& texts() {
  static std::once_flag once;
  static std::map<std::string, std::string, std::less<>> map;
  std::call_once(once, [] {
    const std::string_view all = builtInSchemaFile("3.0/validations_hu.properties");
    size_t from = 0;
    while (from < all.size()) {
      size_t end = all.find('\n', from);
      if (end == std::string_view::npos) end = all.size();
      const std::string_view line = all.substr(from, end - from);
      from = end + 1;
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view key = rt::alltrim(line.substr(0, eq));
      const std::string_view text = rt::alltrim(line.substr(eq + 1));
      if (const size_t dot = key.rfind('.'); dot != std::string_view::npos) key.remove_prefix(dot + 1);
      if (!key.empty() && !text.empty()) map.emplace(std::string(key), std::string(text));
    }
  });
  return map;
}

}  // namespace

std::string validationTextHu(std::string_view code) {
  const auto& m = texts();
  const auto it = m.find(rt::alltrim(code));
  return it == m.end() ? std::string() : it->second;
}

std::string validationMessage(std::string_view code, std::string_view serviceMessage) {
  std::string hu = validationTextHu(code);
  return hu.empty() ? std::string(serviceMessage) : hu;
}

}  // namespace vab::tax::v3
