#include "ui/entry/browse_search.h"

#include <algorithm>

#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/cp852_chars.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab::entry {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), isDigit); }
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

bool MINUSZNEM() {
  // An absent variable reads as empty; reading it never raises.
  rt::Value v;
  return rt::findVar("SMINUSZNEM", v) && !rt::isEmpty(v);
}

bool ISSEARCHCH(int key) {
  if (key == 8) return true;
  if (key <= 0 || key >= 256) return false;
  if (key == '-' && MINUSZNEM()) return false;
  if (key < 128) {
    const char c = static_cast<char>(key);
    if (isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  std::string ch;
  util::appendCp852(ch, static_cast<uint8_t>(key));
  const std::string upper = H_UPPER(ch);
  static constexpr std::string_view kOthers = "ÁÉÍÓÖŐÚÜŰ/$#% _.,-@";
  return !upper.empty() && kOthers.find(upper) != std::string_view::npos;
}

rt::Value INDXTIP(int area, bool asText) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  areas.select(area);
  rt::Value result(0);
  if (table::WorkArea* w = areas.area(areas.current()); w && w->order() != 0) {
    if (rt::alltrim(w->orderKey()).empty()) {
      result = rt::Value();
    } else {
      result = w->keyValue();
      if (asText) result = rt::Value(DATATOSTR(result));
    }
  }
  areas.select(caller);
  return result;
}

int DATFORMLEN() { return static_cast<int>(rt::currentTask().settings.dateFormat.size()); }

std::string CDATDISP(std::string_view digits) {
  const size_t y = DATFORMLEN() == 10 ? 4 : 2;  // year digits
  const size_t n = digits.size();
  if (n < y) return std::string(digits);
  std::string out(digits.substr(0, y));
  out += '.';
  if (n < y + 2) return out.append(digits.substr(y));
  out.append(digits.substr(y, 2));
  out += '.';
  return out.append(digits.substr(y + 2));
}

bool L_DAT(std::string_view type, const rt::Value& keyValue) {
  if (type == "D") return true;
  if (!keyValue.isString()) return false;
  const std::string& s = keyValue.asString();
  if (DATFORMLEN() == 10) return s.size() == 10 && s[4] == '.' && s[6] == '.';
  return s.size() == 8 && s[2] == '.' && s[4] == '.';
}

rt::Date DTOCSEARCH(std::string_view digits) {
  const bool longFormat = DATFORMLEN() == 10;
  const size_t yearLen = longFormat ? 4 : 2;
  const size_t full = yearLen + 4;
  if (digits.empty() || digits.size() > full || !allDigits(digits)) return {};
  // Missing digits are zeros: the lowest month and day the typed ones allow, made valid below
  // (a lone month digit 1 stands for October to December, so it gives October).
  std::string s(digits);
  s.resize(full, '0');
  int year = number(s.substr(0, yearLen));
  if (!longFormat) year = rt::expandYear(year, rt::currentTask().settings.epoch);
  int month = number(s.substr(yearLen, 2));
  int day = number(s.substr(yearLen + 2, 2));
  // The first valid date at or after what was typed.
  if (month == 0) month = 1, day = 1;
  if (month > 12) ++year, month = 1, day = 1;
  if (day == 0) day = 1;
  if (!rt::Date::validYmd(year, month, day)) {
    day = 1;
    if (++month > 12) ++year, month = 1;
  }
  return rt::Date::fromYmd(year, month, day);
}

}  // namespace vab::entry
