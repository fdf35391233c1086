// The cash customer's name and address typed into an invoice header ("Név, Irányítószám
// Település, Utca Házszám"): its check in the header form, its split for the print, and small
// name and address helpers.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/msgbox.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Args;
using rt::Value;

namespace {

std::mutex ffCashMutex;
std::optional<bool> ffCheckOn;

std::string part(const Value& list, size_t n) {
  if (!list.isArray() || list.asArray()->size() < n) return {};
  return list.asArray()->at(static_cast<int64_t>(n)).stringOr("");
}

bool blank(const std::string& s) { return rt::alltrim(s).empty(); }

std::u32string toU32(std::string_view s) {
  std::u32string out;
  for (size_t pos = 0; pos < s.size();) out += rt::utf8Decode(s, pos);
  return out;
}

std::string toUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) rt::utf8Append(out, c);
  return out;
}

}  // namespace

namespace detail {
void resetCashCustomer() {
  std::lock_guard lock(ffCashMutex);
  ffCheckOn.reset();
}
}  // namespace detail

bool KPELLKELL() {
  std::lock_guard lock(ffCashMutex);
  if (!ffCheckOn) ffCheckOn = FILEPATH("KPVNELL.TXT").empty();
  return *ffCheckOn;
}

bool KPVEVOELL(const Value& position) {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray()) return true;
  auto& items = aGet.asArray()->items;
  const Value payer = items.size() >= 6 ? items[5] : Value();
  if (!util::logicalIfExists("LKPVEVO", {payer}, false)) return true;
  if (!KPELLKELL()) return true;
  int p = rt::isEmpty(position) ? 17 : static_cast<int>(position.numberOr(17));
  if (table::WorkArea* w = table::workAreas().currentArea())
    if (const int f = w->fieldPos("SZKPVEVO"); f > 0) p = f;
  const Value text = p >= 1 && static_cast<size_t>(p) <= items.size() ? items[static_cast<size_t>(p - 1)] : Value();
  // The splits belong to the VAT module; while it is missing the text cannot be read, and the
  // clerk is told that it went unchecked (the invoice itself is not held up for it).
  if (!rt::functionExists("KPVEVOFELD") || !rt::functionExists("CIMBONT")) {
    util::callOrSay(rt::functionExists("KPVEVOFELD") ? "CIMBONT" : "KPVEVOFELD", {text}, "A KP vevő adatainak ellenőrzése");
    return true;
  }
  const Value split = rt::callFunction("KPVEVOFELD", {text});
  const Value address = rt::callFunction("CIMBONT", {Value(part(split, 3)), Value(true)});
  std::string e;
  if (blank(part(split, 1))) e = "Ügyfél név";
  static const char* const labels[] = {"Irányítószám", "Település", "Utca", "Házszám"};
  const size_t count = blank(part(address, 5)) ? 4 : 2;
  for (size_t i = 1; i <= count; ++i)
    if (blank(part(address, i))) e += (e.empty() ? "" : ", ") + std::string(labels[i - 1]);
  if (e.empty()) return true;
  util::callIfExists("RMESSAGEBOX", {Value(), Value("KP vevő megadás hiba !"),
              Value(e + " hiba !|" + "Szükséges formátum:|Név, Irányítószám Település, Utca Házszám !")});
  return false;
}

std::string KPVEVOADAT(const std::string& text, int n) {
  std::string t(rt::alltrim(text));
  const size_t comma = t.find(',');
  if (n == 1) return comma == std::string::npos ? t : t.substr(0, comma);
  if (comma == std::string::npos) return {};
  t = t.substr(comma + 1);
  const size_t next = t.find(',');
  if (next == std::string::npos) return t;
  return t.substr(0, next) + "\r\n\r\n" + t.substr(next + 1);
}

std::string SZOVRESZ(const std::string& text, int& pos) {
  const size_t at = rt::at(" ", text);
  pos = static_cast<int>(at);
  return at > 0 ? std::string(rt::left(text, static_cast<int64_t>(at) - 1)) : text;
}

std::vector<std::string> SCIMBONT(const std::string& address) {
  std::string town, postcode, rest;
  std::string a = address;
  if (a.empty()) return {town, postcode, rest};
  int b = 0;
  std::string w = SZOVRESZ(a, b);
  if (b == 0) return {town, postcode, rest};
  if (!w.empty() && w.back() >= '0' && w.back() <= '9') {
    postcode = w;
    a = std::string(rt::substr(a, b + 1));
    w = SZOVRESZ(a, b);
    if (b > 0) {
      rest = std::string(rt::substr(a, b + 1));
      town = w;
    } else {
      town = a;
    }
  } else {
    town = w;
    rest = std::string(rt::substr(a, b + 1));
  }
  return {town, postcode, rest};
}

std::string PARTNEVCIM(const Value& code, int width) {
  const Value partner = rt::publics::exists("partner") ? rt::publics::get("partner") : Value();
  const std::string name = std::string(rt::rtrim(lookup::KODKIF(partner, code, Value(2), Value(false)).stringOr(""))) + ", ";
  const std::string address = rt::strtran(rt::rtrim(lookup::KODKIF(partner, code, Value(6), Value(false)).stringOr("")), "|", "\r\n");
  const std::string line1(rt::rtrim(rt::memoLine(address, 79, 1))), line3(rt::rtrim(rt::memoLine(address, 79, 3)));
  return rt::padr(name + line1 + ", " + line3, static_cast<size_t>(std::max(width, 0)));
}

std::string SSZEKHELY(const std::string& seat) {
  if (seat.empty()) return {};
  const std::u32string s = toU32(rt::alltrim(seat));
  size_t start = 0;  // 0-based
  const bool dash = s.size() > 1 && s[1] == U'-';
  const bool digit3 = s.size() > 2 && s[2] >= U'0' && s[2] <= U'9';
  const size_t blankAt = s.find(U' ');
  if ((dash || (digit3 && blankAt != std::u32string::npos)))
    start = blankAt == std::u32string::npos ? s.size() : blankAt + 1;
  std::u32string out;
  for (size_t i = start; i < s.size(); ++i) {
    if (s[i] >= U'A') out += s[i];
    else if (!out.empty()) break;
  }
  return toUtf8(out);
}

std::string LSTR(double n) { return std::string(rt::ltrim(rt::fixedText(rt::roundHalfAway(n, 0), 0))); }

VAB_REGISTER(finance_cash_customer) {
  rt::registerFunction("KPVEVOELL", [](Args a) { return Value(KPVEVOELL(a[1])); }, 0, 1);
  rt::registerFunction("KPELLKELL", [](Args) { return Value(KPELLKELL()); }, 0, 0);
  rt::registerFunction("KPVEVOADAT", [](Args a) { return Value(KPVEVOADAT(a[1].stringOr(""), static_cast<int>(a[2].numberOr(2)))); }, 0, 2, true);
  rt::registerFunction("SCIMBONT", [](Args a) {
    std::vector<Value> items;
    for (auto& s : SCIMBONT(a[1].stringOr(""))) items.emplace_back(s);
    return Value::array(std::move(items));
  }, 0, 1, true);
  rt::registerFunction("SZOVRESZ", [](Args a) {
    int pos = 0;
    const std::string w = SZOVRESZ(a[1].stringOr(""), pos);
    if (a.count() >= 2) a.ref(2) = Value(pos);
    return Value(w);
  }, 0, 2);
  rt::registerFunction("PARTNEVCIM", [](Args a) { return Value(PARTNEVCIM(a[1], static_cast<int>(a[2].numberOr(0)))); }, 0, 2);
  rt::registerFunction("SSZEKHELY", [](Args a) { return Value(SSZEKHELY(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("LSTR", [](Args a) { return Value(LSTR(a[1].numberOr(0))); }, 0, 1, true);
}

}  // namespace vab::finance
