#include "exchange/ledger/handover_fields.h"

#include <cmath>

#include "platform/rt/numbers.h"
#include "platform/rt/utf8.h"

namespace vab::ledger {

namespace {

std::string twoDigits(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::string runCode(rt::Date runDate) {
  if (runDate.empty()) return "000000";
  return twoDigits(runDate.year()) + twoDigits(runDate.month()) + twoDigits(runDate.day());
}

std::array<std::string, 4> vatCodes(rt::Date runDate) {
  const bool before2012 = !runDate.empty() && runDate < rt::Date::fromYmd(2012, 1, 1);
  return {"18", before2012 ? "25" : "27", " 0", "  "};
}

std::optional<std::string> rightNumber(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return std::nullopt;
  std::string s = rt::fixedText(value, decimals);
  // A value that rounds to zero is written without a sign.
  if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (static_cast<int>(s.size()) > width) return std::nullopt;
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::optional<std::string> zeroFilled(double code, int width) {
  if (!std::isfinite(code) || code < 0 || code != std::floor(code) || width <= 0) return std::nullopt;
  std::string s = rt::fixedText(code, 0);
  if (static_cast<int>(s.size()) > width) return std::nullopt;
  return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
}

std::string padded(std::string_view text, int width) {
  if (width <= 0) return {};
  std::string s(rt::utf8Left(text, static_cast<size_t>(width)));
  s.append(static_cast<size_t>(width) - rt::utf8Length(s), ' ');
  return s;
}

}  // namespace vab::ledger
