// Address texts of partners, sites and cash customers split by fixed textual rules for the tax
// files; the postcode of a text that has none comes from the postcode-town list by the town.
#include "finance/vat/address_split.h"

#include <string_view>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"

namespace vab::finance::vat {

using rt::Value;

namespace {

std::u32string wide(std::string_view s) { return rt::utf32Of(s); }

std::string narrow(std::u32string_view s) { return rt::utf8Of(s); }

bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }

// The postcode-town list in its name order, when the installation has it.
bool haveTownList() {
  Value desc;
  return rt::findVar("helysegk", desc) && desc.isArray();
}

std::string fieldText(const Value& v) {
  if (v.isString()) return v.stringOr("");
  if (v.isNumeric()) return std::to_string(static_cast<long long>(v.numberOr(0)));
  return {};
}

// Step D: the list's postcode of the first record of the town in name order ("" when none).
std::string postcodeOfTown(const std::string& town) {
  if (!haveTownList()) return {};
  TableVisit visit("helysegk", 2);
  table::WorkArea* w = visit.w();
  if (!w) return {};
  const int width = w->fieldDef(2).len;
  const std::string key = HUPPER(rt::padr(town, static_cast<size_t>(width)));
  if (!w->seek(Value(key), false) || w->eof()) return {};
  if (HUPPER(rt::padr(w->fieldGet(2).stringOr(""), static_cast<size_t>(width))) != key) return {};
  return fieldText(w->fieldGet(1));
}

bool separator(char32_t c) { return c == U' ' || c == U',' || c == U'.'; }

// Step B: the street part divided into name and house number at the separator before the last
// number group (or, with the number first, after it).
void splitStreet(const std::u32string& s, std::u32string& name, std::u32string& number) {
  bool seenDigit = false;
  for (size_t i = s.size(); i-- > 0;) {
    if (digit(s[i])) seenDigit = true;
    else if (seenDigit && separator(s[i]) && i > 0) {
      name = s.substr(0, i);
      number = s.substr(i + 1);
      return;
    }
  }
  if (seenDigit)
    for (size_t i = 1; i < s.size(); ++i)
      if (separator(s[i])) {
        number = s.substr(0, i);
        name = s.substr(i + 1);
        return;
      }
  name = s;
  number.clear();
}

void removeAll(std::u32string& s, std::u32string_view what) {
  for (size_t at = s.find(what); at != std::u32string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// Step C: the street-type words taken off the name; the type of the last rule that matched.
std::string streetType(std::u32string& name) {
  struct Rule {
    std::u32string_view text;
    const char* type;
  };
  static const Rule rules[] = {{U" körút", "körút"}, {U" köz", "köz"}, {U" u.", "utca"},
                               {U" U.", "utca"},     {U" utca", "utca"}, {U" út", "utca"}};
  std::string type;
  for (const Rule& r : rules)
    if (name.find(r.text) != std::u32string::npos) {
      removeAll(name, r.text);
      type = r.type;
    }
  for (std::u32string_view end : {std::u32string_view(U" u"), std::u32string_view(U" ú")})
    if (name.size() >= 2 && std::u32string_view(name).substr(name.size() - 2) == end) {
      removeAll(name, end);
      type = "utca";
      break;
    }
  if (name.find(U" tér") != std::u32string::npos) {
    removeAll(name, U" tér");
    type = "tér";
  }
  return type;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

}  // namespace

std::vector<std::string> CIMBONT(const std::string& address, bool full) {
  std::string postcode, town, street;
  if (address.find('|') != std::string::npos) {
    const std::vector<std::string> l = lines(address);
    auto line = [&l](size_t n) { return n <= l.size() ? trimmed(l[n - 1]) : std::string(); };
    postcode = rt::strtran(line(2), "H-");
    town = line(1);
    street = line(3);
    postcode = std::string(rt::left(postcode, 4));
  } else if (!rt::alltrim(address).empty()) {
    std::u32string t = wide(address);
    if (!digit(t[0]))
      for (size_t i = 0; i < 4 && i < t.size(); ++i)
        if (digit(t[i])) {
          t.erase(0, i);
          break;
        }
    if (!t.empty() && digit(t[0])) {
      size_t i = 0;
      while (i < 7 && i < t.size() && digit(t[i])) ++i;
      if (i < 7) {
        postcode = narrow(t.substr(0, i));
        t.erase(0, i);
        if (!t.empty() && (t[0] == U' ' || t[0] == U',')) t.erase(0, 1);
      }
    }
    size_t sep = t.find(U',');
    if (sep == std::u32string::npos) sep = t.find(U' ');
    if (sep == std::u32string::npos) {
      town = narrow(t);
    } else {
      town = narrow(t.substr(0, sep));
      street = trimmed(narrow(t.substr(sep + 1)));
    }
  }
  std::vector<std::string> out;
  if (!full) {
    out = {postcode, town, street};
  } else if (rt::upper(street).find("HRSZ") != std::string::npos) {
    out = {postcode, town, "", "", street};
  } else {
    std::u32string name, number;
    splitStreet(wide(street), name, number);
    std::string type;
    if (!name.empty()) type = streetType(name);
    out = {postcode, town, narrow(name), narrow(number), type};
  }
  if (out[0].empty() && !out[1].empty()) out[0] = postcodeOfTown(out[1]);
  return out;
}

namespace {

// Rule 4: the first word from the third on that begins a town's name in the list starts the
// address. A word that would leave the name empty (a text that begins with blanks) is passed
// over, and the next recognised word is tried afresh, so no word is ever repeated.
bool splitAtTown(const std::string& text, std::string& name, std::string& address) {
  if (!haveTownList()) return false;
  const char cut = text.find(' ') != std::string::npos ? ' ' : text.find(',') != std::string::npos ? ',' : '\0';
  std::vector<std::string> words;
  if (cut == '\0') {
    words.push_back(trimmed(text));
  } else {
    size_t start = 0;
    for (;;) {
      const size_t at = text.find(cut, start);
      words.push_back(trimmed(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
      if (at == std::string::npos) break;
      start = at + 1;
    }
  }
  TableVisit visit("helysegk", 2);
  table::WorkArea* w = visit.w();
  if (!w) return false;
  auto join = [&words](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i)
      if (!words[i].empty()) out += (out.empty() ? "" : " ") + words[i];
    return out;
  };
  for (size_t n = 2; n < words.size(); ++n) {
    if (words[n].empty()) continue;
    const std::string key = HUPPER(words[n]);
    if (!w->seek(Value(key), false) || w->eof()) continue;
    const std::string found = HUPPER(w->fieldGet(2).stringOr(""));
    if (found.compare(0, key.size(), key) != 0) continue;
    const std::string before = join(0, n), after = join(n, words.size());
    if (before.empty() || after.empty()) continue;
    name = before;
    address = after;
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> KPVEVOFELD(const std::string& source) {
  std::string text = source;
  if (const size_t p = rt::at("ADÓSZ", H_UPPER(text)); p > 0) text = std::string(rt::rtrim(rt::left(text, static_cast<int64_t>(p) - 1)));
  std::string name, address;
  const std::u32string t = wide(text);
  const int64_t len = static_cast<int64_t>(t.size());
  for (int64_t i = len - 6; i >= 1; --i) {
    if (!digit(t[static_cast<size_t>(i - 1)])) continue;
    const double n = rt::val(narrow(t.substr(static_cast<size_t>(i - 1), 4))).value;
    if (n > 1000 && n < 9999) {
      name = std::string(rt::rtrim(narrow(t.substr(0, static_cast<size_t>(i - 1)))));
      address = narrow(t.substr(static_cast<size_t>(i - 1)));
      break;
    }
  }
  if (name.empty())
    if (const size_t comma = text.find(','); comma != std::string::npos) {
      name = std::string(rt::rtrim(text.substr(0, comma)));
      address = text.substr(comma + 1);
    }
  if (name.empty()) splitAtTown(text, name, address);
  return {name, "", address};
}

namespace {

Value list(const std::vector<std::string>& parts) {
  std::vector<Value> items;
  for (const std::string& s : parts) items.emplace_back(s);
  return Value::array(std::move(items));
}

}  // namespace

VAB_REGISTER(finance_vat_address_split) {
  rt::registerFunction("CIMBONT", [](rt::Args a) { return list(CIMBONT(a[1].stringOr(""), !a[2].isNil() && !rt::isEmpty(a[2]))); }, 0, 2);
  rt::registerFunction("KPVEVOFELD", [](rt::Args a) { return list(KPVEVOFELD(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::finance::vat
