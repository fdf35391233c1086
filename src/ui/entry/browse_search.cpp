#include "ui/entry/browse_search.h"

#include <algorithm>

#include "platform/gui/events.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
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

// The value a typed key is sought as in an order on `expr`. INDEXCONV, the index key conversion,
// is called by name; where it is not there the key is sought as typed.
rt::Value keyForm(const rt::Value& key, const std::string& orderKey) {
  std::string expr = orderKey;
  for (char& c : expr) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (expr.starts_with("PNK(") || expr.starts_with("SUBSTR("))
    return key.isString() ? rt::Value(HUPPER(key.asString())) : key;
  if (expr.find("DATIDO") != std::string::npos) return key;
  return rt::functionExists("INDEXCONV") ? rt::callFunction("INDEXCONV", {key}) : key;
}

// Whether a key value is the sought one: texts begin with it, other values equal it.
bool keyMatches(const rt::Value& value, const rt::Value& sought) {
  if (value.isString() && sought.isString()) return value.asString().starts_with(sought.asString());
  if (value.type() != sought.type()) return false;
  return rt::compareValues(value, sought) == 0;
}

bool holds(const rt::Value& block, bool otherwise) {
  return block.type() == rt::Type::Block ? rt::evalBlock(block).logicalOr(false) : otherwise;
}

// 1-based place of the record number in the limited list, 0 when not listed.
int listed(const rt::Value& list, uint32_t recno) {
  if (!list.isArray()) return 0;
  const auto& items = list.asArray()->items;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].isNumeric() && static_cast<uint32_t>(items[i].asNumber()) == recno) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

bool SEARCH(const rt::Value& key, rt::Object& browseData) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const int area = static_cast<int>(browseData.getMember("NDBWORK").asNumber());
  if (INDXTIP(area).isNil()) return false;
  areas.select(area);
  table::WorkArea* w = areas.area(area);
  if (!w) {
    areas.select(caller);
    return false;
  }
  const uint32_t start = w->recNo();
  const rt::Value indKeys = browseData.getMember("AINDKEY");
  const rt::Value list = browseData.getMember("CWBFILENEV");
  // The selected area follows the browse when it shows a linked table.
  auto follow = [&] {
    if (area == caller) return;
    if (table::WorkArea* linked = areas.area(caller)) {
      const rt::Value recno = w->fieldGet(1);
      if (recno.isNumeric()) linked->goTo(static_cast<uint32_t>(recno.asNumber()));
    }
  };
  if (indKeys.isArray() && !indKeys.asArray()->items.empty()) {
    const auto& keys = indKeys.asArray()->items;
    const rt::Value& first = keys.front();
    const rt::Value sought = first.isNumeric() || first.isDate() ? key : keyForm(key, w->orderKey());
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!keyMatches(keys[i], sought)) continue;
      if (list.isArray() && i < list.asArray()->size()) {
        w->goTo(static_cast<uint32_t>(list.asArray()->items[i].asNumber()));
        browseData.setMember("NROW", rt::Value(static_cast<int>(i) + 1));
        follow();
      }
      break;
    }
    areas.select(caller);
    return w->recNo() != start;
  }
  rt::Value sought = keyForm(key, w->orderKey());
  if (key.isString() && rt::functionExists("LADSDBE") &&
      rt::callFunction("LADSDBE", {browseData.getMember("ADATABASE")}).logicalOr(false) &&
      H_UPPER(w->orderKey()).starts_with("UPPER"))
    sought = rt::Value(H_UPPER(rt::functionExists("INDEXCONV") ? rt::callFunction("INDEXCONV", {key}).asString()
                                                               : key.asString()));
  w->seek(sought, true);
  const rt::Value filter = browseData.getMember("BFILTER");
  const bool limited = rt::isEmpty(filter) && list.isArray() && !list.asArray()->items.empty();
  int place = 0;
  if (!rt::isEmpty(filter)) {
    while (!w->eof() && !holds(filter, true)) w->skip();
  } else if (limited) {
    while (!w->eof() && (place = listed(list, w->recNo())) == 0 && keyMatches(w->keyValue(), sought)) w->skip();
    place = w->eof() ? 0 : listed(list, w->recNo());
  }
  if (holds(browseData.getMember("BEOF"), w->eof()) || holds(browseData.getMember("BBOF"), w->bof())) {
    w->goTo(start);
  } else {
    if (limited && place == 0) w->goTo(start);
    else if (limited) browseData.setMember("NROW", rt::Value(place));
    follow();
  }
  areas.select(caller);
  return w->recNo() != start;
}

bool MINUSZNEM() {
  // An absent variable reads as empty; reading it never raises.
  rt::Value v;
  return rt::findVar("SMINUSZNEM", v) && !rt::isEmpty(v);
}

bool ISSEARCHCH(int key) {
  if (key == 8) return true;
  if (!gui::key::isChar(key)) return false;  // the key is the character's code point
  if (key == '-' && MINUSZNEM()) return false;
  if (key < 128) {
    const char c = static_cast<char>(key);
    if (isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  std::string ch;
  rt::utf8Append(ch, static_cast<char32_t>(key));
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

VAB_REGISTER(entry_browse_search) {
  using rt::Args;
  using rt::Value;
  rt::registerFunction("ISSEARCHCH", [](Args a) { return Value(ISSEARCHCH(static_cast<int>(a[1].numberOr(0)))); }, 0, 1);
  rt::registerFunction("MINUSZNEM", [](Args) { return Value(MINUSZNEM()); }, 0, 0);
  // The protected reads never raise; the handler stays for callers that install it.
  rt::registerFunction("MINUSZERROR", [](Args) -> Value { throw rt::BreakSignal{}; }, 0, 1);
  rt::registerFunction("INDXTIP", [](Args a) {
    return INDXTIP(static_cast<int>(a[1].numberOr(0)), a.count() >= 2);
  }, 0, 2);
  rt::registerFunction("SEARCH", [](Args a) {
    return a[2].isObject() ? Value(SEARCH(a[1], *a[2].asObject())) : Value(false);
  }, 0, 2);
  rt::registerFunction("DATFORMLEN", [](Args) { return Value(DATFORMLEN()); }, 0, 0);
  rt::registerFunction("CDATDISP", [](Args a) { return Value(CDATDISP(a[1].stringOr(""))); }, 0, 1);
  rt::registerFunction("L_DAT", [](Args a) { return Value(L_DAT(a[1].stringOr(""), a[2])); }, 0, 2);
  rt::registerFunction("DTOCSEARCH", [](Args a) { return Value(DTOCSEARCH(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::entry
