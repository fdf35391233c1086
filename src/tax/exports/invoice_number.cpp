// Invoice numbers of this system begin with the year, so a number in the note is told from other
// numbers (dates, amounts, house numbers) by its value.
#include "tax/exports/invoice_number.h"

#include <string_view>

#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "util/byname.h"

namespace vab::tax::exports {

using rt::Value;

namespace {

bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool monthLetter(char32_t c) { return c >= U'A' && c <= U'L'; }

std::u32string wide(std::string_view s) { return rt::utf32Of(s); }

std::string narrow(std::u32string_view s) { return rt::utf8Of(s); }

}  // namespace

std::string SZSZAMKERES(const std::string& text) {
  // Monthly numbering is a provider's answer for the invoice table; none configured: off.
  const bool monthly = rt::functionExists("HaviSorsz") && util::logicalIfExists("HaviSorsz", {Value("SZLAFEJ")}, false);
  const bool fwd = util::logicalIfExists("LFURO", {}, false);
  const double lower = fwd ? 10000000.0 : 200000000.0;
  const double upper = fwd ? 99999999.0 : 2099000000.0;
  const std::u32string t = wide(text);
  if (t.empty()) return {};
  const size_t start = digit(t[0]) ? 0 : t[0] == U'#' ? 1 : 2;
  std::u32string result;
  for (size_t i = start; i < t.size(); ++i) {
    if (!digit(t[i])) continue;
    const double n = rt::val(narrow(std::u32string_view(t).substr(i))).value;
    if (n > lower && n < upper) {
      result = t.substr(i, 10);
      if (!digit(result.back())) result.pop_back();
      return narrow(result);
    }
    if (monthly && n >= 2018) {
      result.clear();
      for (size_t j = 0; j <= 10 && i + j < t.size(); ++j)
        if (digit(t[i + j]) || monthLetter(t[i + j])) result += t[i + j];
      if (result.size() == 10 && rt::val(narrow(result.substr(0, 4) + result.substr(5))).value > lower) return narrow(result);
    }
  }
  return narrow(result);
}

VAB_REGISTER(tax_exports_invoice_number) {
  rt::registerFunction("SZSZAMKERES", [](rt::Args a) { return Value(SZSZAMKERES(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::tax::exports
