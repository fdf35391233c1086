// The completion date of a document for the VAT rules: its own date, or the period its remark
// names ("2012.03", "H:2012", "2008.05.12 telj") for a supply that belongs to an earlier time.
#include <string>

#include "finance/vat/vat_rules.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"

namespace vab::finance {

using rt::Date;
using rt::Value;

namespace {

// "yyyy.mm.dd" at the start of the text (leading blanks skipped); the empty date otherwise.
Date dateAtStart(std::string_view s) {
  s = rt::ltrim(s);
  if (s.size() < 10 || s[4] != '.' || s[7] != '.') return {};
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return {};
  auto num = [&](size_t from, size_t n) { return std::stoi(std::string(s.substr(from, n))); };
  return Date::fromYmd(num(0, 4), num(5, 2), num(8, 2));
}

}  // namespace

Value AFADAT(const Value& date, const Value& remarkV) {
  std::string remark = remarkV.stringOr("");
  if (remark.rfind("S:", 0) == 0 || remark.rfind("H:", 0) == 0) remark.erase(0, 2);
  // The number the remark begins with, read up to the first character that is no part of it.
  double period = 0;
  {
    const std::string_view t = rt::ltrim(remark);
    size_t n = 0;
    bool point = false;
    while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || (t[n] == '.' && !point))) point |= t[n++] == '.';
    if (n > 0) period = rt::parseNumber(t.substr(0, n));
  }
  const long year = static_cast<long>(period);  // the whole part: 2008.99 is still 2008
  Value result;
  if ((period >= 2005 && period < 2009) || (period >= 2011 && period < 2015)) {
    const std::string text = rt::padl(rt::fixedText(period, 2), 7);
    const std::string month = text.substr(text.size() - 2);
    if (month > "00" && month <= "12") result = Value(Date::fromYmd(static_cast<int>(year), std::stoi(month), 1));
    else result = Value(Date::fromYmd(static_cast<int>(year), 1, 1));
  }
  if (year == 2009 || year > 2007) {
    const Date full = dateAtStart(remark);
    if (!full.empty() && full.year() >= 2007 && full.year() <= 2009 && remark.find("telj") != std::string::npos)
      result = Value(full);
  }
  return result.isNil() ? date : result;
}

VAB_REGISTER(finance_vat_period_date) {
  rt::registerFunction("AFADAT", [](rt::Args a) { return AFADAT(a[1], a[2]); }, 2, 2, true);
}

}  // namespace vab::finance
