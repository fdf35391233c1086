// Supply periods in invoice texts. Keyword searches and digit scans read the Hungarian upper
// case of the text (same length); Roman numerals, the half-year and the dates read the text as
// written, so Roman numerals count only in capitals.
#include "tax/exports/supply_period.h"

#include <string_view>

#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "util/hungarian.h"

namespace vab::tax::exports {

using rt::Value;

namespace {

using Text = std::u32string;
constexpr size_t npos = Text::npos;

Text wide(std::string_view s) { return rt::utf32Of(s); }

std::string narrow(std::u32string_view s) { return rt::utf8Of(s); }

bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }

double number(const Text& t, size_t from, size_t count = npos) {
  return from >= t.size() ? 0 : rt::val(narrow(std::u32string_view(t).substr(from, count))).value;
}

struct Roman {
  std::u32string_view numeral;
  int month;
};
constexpr Roman kRoman[] = {{U"VIII", 8}, {U"VII", 7}, {U"XII", 12}, {U"III", 3}, {U"II", 2}, {U"IV", 4},
                            {U"VI", 6},   {U"IX", 9},  {U"XI", 11},  {U"I", 1},   {U"V", 5},  {U"X", 10}};

// The caller's variable, when it exists and is still empty (0 or no value).
bool emptyVar(const char* name) {
  Value v;
  return rt::findVar(name, v) && (v.isNil() || rt::isEmpty(v));
}

void setIfExists(const char* name, const Value& v) {
  if (rt::varExists(name)) rt::assignVar(name, v);
}

// The day written among the second to fourth characters after position `at` (digits up to the
// first non-digit after one); 0 when none.
int dayAfter(const Text& t, size_t at) {
  std::string d;
  for (size_t i = at + 1; i <= at + 3 && i < t.size(); ++i) {
    if (digit(t[i])) d += static_cast<char>(t[i]);
    else if (!d.empty()) break;
  }
  return d.empty() ? 0 : std::stoi(d);
}

const Text kMonths[] = {U"JANUÁR", U"FEBRUÁR", U"MÁRCIUS",  U"ÁPRILIS", U"MÁJUS",    U"JÚNIUS",
                        U"JÚLIUS", U"AUGUSZTUS", U"SZEPTEMBER", U"OKTÓBER", U"NOVEMBER", U"DECEMBER"};

}  // namespace

bool ROMAILEHET(const std::string& source, int& month) {
  Text t;
  for (char32_t c : wide(source))
    if (c != U' ') t += c;
  const int year = rt::clock::today().year();
  for (const Roman& r : kRoman) {
    const size_t k = t.find(r.numeral);
    if (k == npos) continue;
    const size_t from = k >= 6 ? k - 6 : 0;
    std::string digits;
    for (size_t i = from; i < k; ++i)
      if (digit(t[i])) digits += static_cast<char>(t[i]);
    const int y = digits.empty() ? 0 : static_cast<int>(rt::val(digits).value);
    if (y < year - 1 || y > year + 1) continue;
    const size_t after = k + r.numeral.size();  // the first character after the numeral
    const size_t dash = t.substr(after, 4).find(U'-');
    if (dash == npos) {
      month = r.month;
      return true;
    }
    const int startDay = dayAfter(t, after);
    if (startDay < 1 || startDay > 31) return true;
    const rt::Date start = rt::Date::fromYmd(y, r.month, startDay);
    if (start.empty()) return true;
    auto longEnough = [&start](const rt::Date& end) { return !end.empty() && rt::daysBetween(end, start) > 27; };
    bool anyDay = false;
    for (const Roman& e : kRoman) {
      const size_t m = after + 2 < t.size() ? t.find(e.numeral, after + 2) : npos;
      if (m == npos) continue;
      const int day = dayAfter(t, m + e.numeral.size());
      if (day < 1 || day > 31) continue;
      anyDay = true;
      const rt::Date end = rt::Date::fromYmd(y, e.month, day);
      if (longEnough(end)) {
        setIfExists("dFTKezdDat", Value(start));
        setIfExists("dFTVegDat", Value(end));
        return true;
      }
    }
    if (!anyDay) {
      const size_t d = after + dash;
      std::string digits2;
      for (size_t i = d + 1; i <= d + 3 && i < t.size(); ++i) {
        if (digit(t[i])) digits2 += static_cast<char>(t[i]);
        else if (!digits2.empty()) break;
      }
      const int endDay = digits2.empty() ? 0 : std::stoi(digits2);
      const rt::Date end = rt::Date::fromYmd(y, r.month, endDay);
      if (longEnough(end)) {
        setIfExists("dFTKezdDat", Value(start));
        setIfExists("dFTVegDat", Value(end));
      }
    }
    return true;
  }
  return false;
}

void FOLYTELJIDOSZ(const std::string& source, Value* start, Value* end) {
  const Text text = wide(source);
  const Text up = wide(H_UPPER(source));
  auto setMonth = [](int m) { rt::assignVar("nHonap", Value(m)); };
  // 1. A month name, in calendar order.
  if (emptyVar("nHonap"))
    for (int m = 0; m < 12; ++m)
      if (up.find(kMonths[m]) != npos) {
        setMonth(m + 1);
        break;
      }
  // 2. A quarter: a digit 1 to 4, else a numeral, before the keyword.
  if (emptyVar("nNegyedEv")) {
    size_t k = up.find(U"N.ÉV");
    if (k == npos) k = up.find(U"NEGYEDÉV");
    if (k != npos) {
      for (size_t p = k; p-- > 0;)
        if (up[p] >= U'1' && up[p] <= U'4') {
          rt::assignVar("nNegyedEv", Value(static_cast<int>(up[p] - U'0')));
          break;
        }
      if (emptyVar("nNegyedEv")) {
        Text numeral;
        for (size_t p = k; p-- > 0;) {
          if (up[p] == U'I' || up[p] == U'V') {
            numeral.insert(numeral.begin(), up[p]);
            if (numeral.size() > 3) break;
          } else if ((up[p] == U' ' || up[p] == U'.') && !numeral.empty()) {
            break;
          }
        }
        const int q = numeral == U"IV" ? 4 : numeral == U"III" ? 3 : numeral == U"II" ? 2 : numeral == U"I" ? 1 : 0;
        if (q > 0) rt::assignVar("nNegyedEv", Value(q));
      }
    }
  }
  auto bothEmpty = [] { return emptyVar("nHonap") && emptyVar("nNegyedEv"); };
  // 3. A month by its keyword, or a Roman-numeral date anywhere.
  if (bothEmpty()) {
    size_t k = up.find(U"HÓNAP");
    if (k == npos) k = up.find(U"HAVI");
    if (k == npos) k = (up + U" ").find(U"HÓ ");
    if (k == npos) k = up.find(U"HÓ.");
    bool keyword = k != npos;
    if (!keyword) {
      int m = 0;
      if (ROMAILEHET(source, m)) {
        keyword = true;
        k = 0;
        if (m > 0) setMonth(m);
      }
    }
    if (keyword) {
      if (!emptyVar("nHonap")) return;
      int m = 0;
      if (ROMAILEHET(narrow(std::u32string_view(text).substr(0, k)), m) && m > 0) {
        setMonth(m);
        return;
      }
      // The digits right before the keyword; a blank or a dot after the first digit ends them,
      // so that a year further back is never read into the month.
      std::string digits;
      for (size_t p = k; p-- > 0 && digits.size() < 2;) {
        if (digit(up[p])) digits.insert(digits.begin(), static_cast<char>(up[p]));
        else if (!digits.empty() && (up[p] == U' ' || up[p] == U'.')) break;
      }
      const int n = digits.empty() ? 0 : std::stoi(digits);
      if (n >= 1 && n <= 12) {
        setMonth(n);
      } else {
        Text numeral;
        for (size_t p = k; p-- > 0;) {
          if (text[p] == U'I' || text[p] == U'V' || text[p] == U'X') {
            numeral.insert(numeral.begin(), text[p]);
            if (numeral.size() > 4) break;
          } else if ((text[p] == U' ' || text[p] == U'.') && !numeral.empty()) {
            break;
          }
        }
        for (const Roman& r : kRoman)
          if (numeral == r.numeral) {
            setMonth(r.month);
            break;
          }
      }
    }
  }
  // 4. A half-year: "I." or "II." and a year before "FÉLÉV".
  if (bothEmpty()) {
    const size_t k = up.find(U"FÉLÉV");
    if (k != npos && k >= 2) {
      int half = 0;
      size_t at = 0;
      for (size_t p = k - 1; p-- > 0;) {
        if (text.compare(p, 2, U"I.") == 0 && (p == 0 || text[p - 1] != U'I')) half = 1;
        else if (text.compare(p, 3, U"II.") == 0) half = 2;
        if (half) {
          at = p;
          break;
        }
      }
      if (half && at > 0) {
        const int year = rt::clock::today().year();
        double y = 0;
        for (size_t q = at; q-- > 0;) {
          y = number(text, q, 4);
          if (y == year || y == year - 1) break;
        }
        if (y != 0) {
          const int yy = static_cast<int>(y);
          if (start) *start = Value(rt::Date::fromYmd(yy, half == 1 ? 1 : 7, 1));
          if (end) *end = Value(rt::Date::fromYmd(yy, half == 1 ? 6 : 12, half == 1 ? 30 : 31));
        }
      }
    }
  }
  // 5. Two dates joined by "-"; a later pair replaces an earlier one.
  if ((!start || start->isNil() || rt::isEmpty(*start)) && bothEmpty()) {
    auto dateAt = [&text](size_t p) {
      if (p + 10 > text.size() || !digit(text[p])) return rt::Date();
      // Only a date written in full in the format in force counts.
      const std::string s = narrow(std::u32string_view(text).substr(p, 10));
      const rt::Date d = rt::ctod(s);
      return !d.empty() && rt::dtoc(d) == s ? d : rt::Date();
    };
    for (size_t p = 0; p < text.size(); ++p) {
      const rt::Date first = dateAt(p);
      if (first.empty()) continue;
      const size_t dash = text.find(U'-', p + 10);
      if (dash == npos) continue;
      for (size_t q = dash + 1; q < text.size(); ++q) {
        const rt::Date second = dateAt(q);
        if (second.empty()) continue;
        if (start) *start = Value(first);
        if (end) *end = Value(second);
        break;
      }
    }
  }
}

VAB_REGISTER(tax_exports_supply_period) {
  rt::registerFunction("FOLYTELJIDOSZ", [](rt::Args a) {
    Value* start = a.count() >= 2 ? &a.ref(2) : nullptr;
    Value* end = a.count() >= 3 ? &a.ref(3) : nullptr;
    FOLYTELJIDOSZ(a[1].stringOr(""), start, end);
    return Value();
  }, 1, 3);
  rt::registerFunction("ROMAILEHET", [](rt::Args a) {
    int month = 0;
    const bool ok = ROMAILEHET(a[2].stringOr(""), month);
    if (month > 0 && a.count() >= 3) a.ref(3) = Value(month);
    return Value(ok);
  }, 2, 3);
}

}  // namespace vab::tax::exports
